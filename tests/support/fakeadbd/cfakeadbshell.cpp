/*
 * Answers a shell command in one go from opened(), which splits the command into words and picks a
 * branch by the first of them. Settings, texts and faults come from the phone, which is held by
 * reference and so must outlive the shell. A fault set for "shell" goes before everything else;
 * getprop, dumpsys, df, settings and pm install then look up one of their own, and playFault()
 * turns its text into a reply. Replies close the stream unless a fault stalls it or drops the
 * connection.
 */
#include "tests/support/fakeadbd/cfakeadbshell.h"

#include <QFile>

CFakeAdbShell::CFakeAdbShell(const QByteArray& command, const CFakeAdbPhone& phone)
    : m_command(command), m_phone(phone)
{
}

// Quotes only switch the splitting at blanks off and on, so quoted and bare parts that touch make
// one word: a'b c'd gives "ab cd".
QByteArrayList CFakeAdbShell::words(const QByteArray& command)
{
    QByteArrayList result;
    QByteArray word;
    bool quoted = false;
    // Kept apart from word being empty, so that '' still counts as an empty argument while a run
    // of blanks adds nothing.
    bool inWord = false;
    for (const char c : command) {
        if (c == '\'') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) {
                result.append(word);
            }
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no blank after it, so the loop has not stored it yet.
    if (inWord) {
        result.append(word);
    }
    return result;
}

// Leaves reply untouched when it returns false, so callers can go on to their normal answer.
bool CFakeAdbShell::playFault(const QString& what, Reply& reply) const
{
    const QString fault = m_phone.fault(what);
    if (fault.isEmpty()) {
        return false;
    }
    if (fault == QLatin1String("stall")) {
        reply = {QByteArray(), Stall};
    } else if (fault == QLatin1String("gone")) {
        reply = {QByteArray(), DropConnection};
    } else if (fault == QLatin1String("silent")) {
        reply = {QByteArray(), CloseStream};
    } else if (fault == QLatin1String("huge")) {
        // Far more than any real answer: 4 MiB of property lines.
        QByteArray line = "[persist.fake.filler]: [" + QByteArray(100, 'x') + "]\n";
        // A line is 126 bytes long, so 4194304 / 126 gives 33288 whole lines, 16 bytes short of 4
        // MiB.
        reply = {line.repeated(4 * 1024 * 1024 / line.size()), CloseStream};
    } else if (fault == QLatin1String("garbage")) {
        reply = {QByteArray("\x01\x02 not what you asked for ]]: [[\n\xff\xfe"), CloseStream};
    } else {
        // Text that is none of the words above is itself the output, which lets a test set an
        // error message of its own.
        reply = {fault.toUtf8() + '\n', CloseStream};
    }
    return true;
}

CFakeAdbService::Reply CFakeAdbShell::opened()
{
    const QByteArrayList arguments = words(m_command);
    Reply reply;
    if (playFault(QStringLiteral("shell"), reply)) {
        return reply;
    }
    // value() gives an empty word where the list is too short, so an empty command falls through
    // to "not found".
    const QByteArray program = arguments.value(0);
    if (program == "getprop") {
        return getprop(arguments);
    }
    if (program == "dumpsys" && arguments.value(1) == "battery") {
        if (playFault(QStringLiteral("dumpsys"), reply)) {
            return reply;
        }
        return {m_phone.batteryText(), CloseStream};
    }
    if (program == "df") {
        if (playFault(QStringLiteral("df"), reply)) {
            return reply;
        }
        return {m_phone.dfText(), CloseStream};
    }
    if (program == "pm" && arguments.value(1) == "install") {
        return install(arguments);
    }
    // Exactly four words, as in "settings get global name": the key is the fourth, and the third
    // is not looked at.
    if (program == "settings" && arguments.value(1) == "get" && arguments.size() == 4) {
        if (playFault(QStringLiteral("settings"), reply)) {
            return reply;
        }
        // Unset settings print "null", as the phone does.
        const QByteArray value = m_phone.setting(arguments[3]);
        return {(value.isEmpty() ? QByteArray("null") : value) + '\n', CloseStream};
    }
    if (program == "rm") {
        return remove(arguments);
    }
    return {"/system/bin/sh: " + program + ": inaccessible or not found\n", CloseStream};
}

CFakeAdbService::Reply CFakeAdbShell::getprop(const QByteArrayList& arguments)
{
    Reply reply;
    if (playFault(QStringLiteral("getprop"), reply)) {
        return reply;
    }
    if (arguments.size() > 1) {
        return {m_phone.property(arguments[1]) + '\n', CloseStream};
    }
    QByteArray text;
    for (const auto& pair : m_phone.properties()) {
        text += '[' + pair.first + "]: [" + pair.second + "]\n";
    }
    return {text, CloseStream};
}

CFakeAdbService::Reply CFakeAdbShell::install(const QByteArrayList& arguments)
{
    Reply reply;
    // "notapk" must not reach playFault(), which would print the bare word; it is answered further
    // down, after the check that the file can be opened.
    if (m_phone.fault(QStringLiteral("install")) != QLatin1String("notapk") &&
        playFault(QStringLiteral("install"), reply)) {
        return reply;
    }
    // The path is the last word, so options such as -r before it are passed over.
    const QByteArray path = arguments.last();
    const QString host = m_phone.hostPath(path);
    QFile file(host);
    if (host.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return {"Error: Unable to open file: " + path +
                    "\nConsider using a file under /data/local/tmp/\n",
                CloseStream};
    }
    // The fake's package manager takes any file, but for "install = notapk", which answers
    // as a real one does for what is no Android package.
    if (m_phone.fault(QStringLiteral("install")) == QLatin1String("notapk")) {
        return {"Failure [INSTALL_PARSE_FAILED_NOT_APK: Failed to parse " + path +
                    ": Failed to load asset path " + path + "]\n",
                CloseStream};
    }
    file.close();
    m_phone.recordInstall(host);
    return {"\tpkg: " + path + "\nSuccess\n", CloseStream};
}

CFakeAdbService::Reply CFakeAdbShell::remove(const QByteArrayList& arguments)
{
    // Words that begin with '-' are skipped as options. The result of the removal is dropped and
    // nothing is printed, so a missing file passes in silence, as with rm -f.
    for (const QByteArray& argument : arguments.mid(1)) {
        if (!argument.startsWith('-')) {
            const QString host = m_phone.hostPath(argument);
            if (!host.isEmpty()) {
                QFile::remove(host);
            }
        }
    }
    return {QByteArray(), CloseStream};
}
