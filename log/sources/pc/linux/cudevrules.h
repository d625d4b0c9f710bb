#pragma once

#include <QString>

class CSystemRoot;

/** Where udev finds a rules file of a given name: the first of its rule folders that holds
 *  it (/etc/udev/rules.d, /run/udev/rules.d, /usr/local/lib/udev/rules.d, /usr/lib/udev/rules.d,
 *  /lib/udev/rules.d), which hides the same name in the later ones. A link to /dev/null or an
 *  empty file there switches the rules off. */
class CUdevRules
{
public:
    enum State
    {
        NotInstalled,
        Installed,
        Disabled, // a link to /dev/null or an empty file hides the rules
    };

    /** The state of the rules file \a fileName ("69-libmtp.rules") of \a system, and in
     *  \a systemPath the file that counts. */
    static State find(const CSystemRoot& system, const QString& fileName, QString& systemPath);
};
