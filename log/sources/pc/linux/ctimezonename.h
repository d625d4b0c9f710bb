#pragma once

#include <QString>

class CSystemRoot;

/** The name of the system's time zone in the time zone database ("Europe/Berlin"), as the C
 *  library finds it: the TZ variable (":Europe/Berlin", the path of a zone file, or empty for
 *  UTC), else the
 *  zone file that /etc/localtime links to, else the name in /etc/timezone. */
class CTimeZoneName
{
public:
    /** The zone's name; empty when none of these names one. */
    static QString of(const CSystemRoot& system);
    /** The zone name in a path to a zone file ("/usr/share/zoneinfo/Europe/Berlin"); empty
     *  when the path holds none. */
    static QString fromZoneFilePath(const QString& path);
};
