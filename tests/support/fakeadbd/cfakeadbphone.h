#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

/** One fake Android phone, read from its folder at every request so that a test can change it
 *  while the phone is connected:
 *
 *      phone.conf      "mode = device" (or unauthorized, offline), "plugged = no" to leave it
 *                      unconnected at the start
 *      props           "name=value" lines: what getprop answers (ro.serialno, ...)
 *      settings        "name=value" lines: what "settings get global NAME" answers
 *      battery         what "dumpsys battery" prints (a usual one when missing)
 *      df              what "df" prints (a usual one when missing)
 *      faults          "what = how" lines (see fault()), read at every request
 *      fs/             the phone's files: "/sdcard/x" is fs/sdcard/x
 *      installed/      where "pm install" puts a package it accepted
 */
class CFakeAdbPhone
{
public:
    enum Mode
    {
        Device,
        Unauthorized,
        Offline
    };

    explicit CFakeAdbPhone(const QString& folder);

    QString name() const;
    QString folder() const { return m_folder; }
    Mode mode() const;
    bool pluggedAtStart() const;

    /** The properties in file order. */
    QList<QPair<QByteArray, QByteArray>> properties() const;
    QByteArray property(const QByteArray& name) const;
    /** A value of the "settings" file ("device_name=Ada's Pixel"); empty when unset. */
    QByteArray setting(const QByteArray& name) const;
    QByteArray batteryText() const;
    QByteArray dfText() const;

    /** How the phone plays \a what this time ("pull", "stat", "push", "getprop", "dumpsys",
     *  "df", "install", "shell"): empty for normal work, else the fault's words
     *  ("stop 100", "stall", "fail", "garbage", "huge", "gone", "silent", "badid", "badblock";
     *  "notapk" for "install": the package manager takes the package for none). */
    QString fault(const QString& what) const;

    /** The host path of the phone path \a path; empty when it leaves the phone's files. */
    QString hostPath(const QByteArray& path) const;
    /** Records a package "pm install" accepted. */
    bool recordInstall(const QString& hostFile) const;

private:
    QMap<QString, QString> readConf() const;

    QString m_folder;
};
