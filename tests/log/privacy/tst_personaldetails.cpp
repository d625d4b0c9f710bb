/*
 * Checks the personal-details masker on short texts and then the exporter that applies it to a
 * whole report. A test builds a masker for a made-up identity, in some cases lets it learn values
 * from a tree of log items, and compares what mask or maskValue returns with the expected text.
 * maskValue also gets the name of the item, so one text can be treated differently under another
 * item. A masker keeps state between calls: a value already met keeps its numbered placeholder, so
 * the order of calls within a test decides the numbers it expects.
 */
#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/export/clogexporter.h"
#include "log/export/cplaintextlogexporthandler.h"
#include "log/privacy/cpersonaldetailsmasker.h"
#include "tests/support/log/creportfixture.h"

#include <QTest>
#include <QTextStream>

namespace {

/** A user on a Linux machine whose user and machine names share a word. */
CPersonalDetailsMasker::Identity linuxUser()
{
    // The fields are given by position: user name, home folder, list of machine names. The machine
    // name carries a domain, so that rows can ask for the full name and for the part before the
    // first dot.
    return {QStringLiteral("zoe"),
            QStringLiteral("/home/zoe"),
            {QStringLiteral("zoe-laptop.example.org")}};
}

/** A user on Windows with a long name, so that short folder names appear. */
CPersonalDetailsMasker::Identity windowsUser()
{
    // The blank in the user name matters twice: it is dropped in the short folder name and becomes
    // %20 in a file URL, and rows below rely on both.
    return {QStringLiteral("Zoe Mueller"),
            QStringLiteral("C:\\Documents and Settings\\Zoe Mueller"),
            {QStringLiteral("OFFICE-PC7")}};
}

// Returns what the exporter writes with its current settings; calling it again after a setter
// shows the effect of that setting alone.
QByteArray report(CLogExporter& exporter)
{
    // QTextStream buffers what it is given. Without the flush the array could still lack text when
    // it is returned, as the stream's destructor runs only after the return value is formed.
    QByteArray bytes;
    QTextStream stream(&bytes);
    exporter.write(stream);
    stream.flush();
    return bytes;
}

} // namespace

// Each private slot is a test of its own that builds its own masker, so placeholder numbers start
// at 1 in each. A slot whose name ends in _data fills the table for the slot of the same name
// without that ending.
class TestPersonalDetails : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Table of single values with the text expected for each. Rows come in pairs of opposites: a
    // detail that must go, and a look-alike that must stay because hiding it would cost the report
    // useful facts. A change to a pattern should keep both sides passing.
    void masksEachCase_data()
    {
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("masked");

        // Streams the cells in the order of the addColumn calls above, which Qt Test requires; the
        // types must match too, hence the conversion of the item name to QString.
        auto row = [](const char* name, bool windows, const char* item, const QString& value,
                      const QString& masked) {
            QTest::newRow(name) << windows << QString::fromUtf8(item) << value << masked;
        };
        // Paths.
        row("path in the home folder", false, "Desktop", "/home/zoe/Desktop", "[home]/Desktop");
        row("the home folder itself", false, "HOME", "/home/zoe", "[home]");
        row("path outside the home folder", false, "Fonts", "/usr/share/fonts/truetype",
            "/usr/share/fonts/truetype");
        // The path begins with the characters of the home folder, but the folder name goes on. A
        // bare prefix replacement would give "[home]2/x"; the match has to end where a folder name
        // ends, and zoe2 then counts as another user.
        row("a longer folder beside the home", false, "Other", "/home/zoe2/x",
            "/home/[other user 1]/x");
        row("another user's profile", false, "Path", "/home/ben/notes.txt",
            "/home/[other user 1]/notes.txt");
        row("windows home folder", true, "AppData",
            "C:\\Documents and Settings\\Zoe Mueller\\Application Data",
            "[home]\\Application Data");
        // Windows paths are compared without regard to letter case, and the next row does the same
        // for the direction of the slashes. What follows the home folder is kept as it was
        // written.
        row("windows home, other letter case", true, "Desktop",
            "c:\\documents and settings\\zoe mueller\\Desktop", "[home]\\Desktop");
        row("windows home with slashes", true, "Log", "C:/Documents and Settings/Zoe Mueller/x.log",
            "[home]/x.log");
        // The short name is made of the first six characters without the blank, in capitals, plus
        // a number: "Zoe Mueller" gives ZOEMUE~1. Only that folder is replaced, since the
        // shortened parent folder tells nothing about the user.
        row("short folder name of the user", true, "TEMP", "C:\\DOCUME~1\\ZOEMUE~1\\LOCALS~1\\Temp",
            "C:\\DOCUME~1\\[user]\\LOCALS~1\\Temp");
        // "All Users" stands where a user's folder would, but names nobody, so it must not become
        // an [other user] placeholder.
        row("shared profile stays", true, "Start Menu",
            "C:\\Documents and Settings\\All Users\\Start Menu",
            "C:\\Documents and Settings\\All Users\\Start Menu");
        row("windows path outside the home", true, "Fonts", "C:\\WINDOWS\\Fonts",
            "C:\\WINDOWS\\Fonts");
        row("home path without its drive", true, "HOMEPATH variable",
            "\\Documents and Settings\\Zoe Mueller", "[home]");
        // Names.
        row("user name in a value", false, "Environment", "USERNAME=zoe", "USERNAME=[user]");
        // The opposite of the row above: a user name counts only as a word of its own, or
        // "zoetrope" would turn into "[user]trope".
        row("user name inside a word stays", false, "Note", "zoetrope", "zoetrope");
        // The user name is also a word within the machine name. Replacing it first would leave
        // "[user]-laptop.example.org", so the longer name has to win.
        row("machine name, whole", false, "Host", "zoe-laptop.example.org", "[host]");
        // The dot after the short name ends the sentence and is no start of a domain, so it stays
        // behind the placeholder.
        row("machine name without domain", false, "Log", "Connected from zoe-laptop.",
            "Connected from [host].");
        row("windows machine name", true, "Log", "\\\\OFFICE-PC7\\share", "\\\\[host]\\share");
        // The same text as the user name, yet the item's name decides the kind of placeholder:
        // [group] here, [user] in free text. The next row shows that a text saying there is no
        // value is left alone.
        row("primary group", false, "Primary user group", "zoe", "[group]");
        row("primary group not available", false, "Primary user group", "Not available",
            "Not available");
        // Serial numbers and IMEIs.
        row("serial number item", false, "Serial number", "356938035643809", "[serial 1]");
        row("serial inside a file name", false, "File",
            "Trovane;SuiteConf;T-900;356938035643809.xml",
            "Trovane;SuiteConf;T-900;[serial 1].xml");
        // Unlike a user name, a serial number needs no word boundary in front: the letters CO
        // touch its first digit and are kept.
        row("serial glued to letters", false, "File", "Conf_CO356938035643809.xml",
            "Conf_CO[serial 1].xml");
        row("imei item with blanks", false, "IMEI", "35 693803 564380 9", "[serial 1]");
        // Addresses.
        row("e-mail in a value", false, "Account",
            "Sync account zoe.m+sync@mail.example.com active", "Sync account [e-mail 1] active");
        row("ipv6 address", false, "Log", "Server 2001:db8::ff00:42:8329 answered",
            "Server [IP 1] answered");
        row("ipv6 loopback", false, "Log", "listening on ::1", "listening on [IP 1]");
        row("ipv6 full form", false, "Log", "fe80:0:0:0:202:b3ff:fe1e:8329", "[IP 1]");
        row("mac address", false, "Log", "Paired with 00:1A:7D:DA:71:13 (headset)",
            "Paired with [MAC 1] (headset)");
        row("mac address with dashes", false, "Log", "adapter 00-1a-7d-da-71-13",
            "adapter [MAC 1]");
        row("ipv4 address with port", false, "Log", "Connected to 192.168.1.20:8080",
            "Connected to [IP 1]:8080");
        row("ipv4 after a colon", false, "Log", "peer:192.168.1.5", "peer:[IP 1]");
        // The whole address is one placeholder. Taking the dotted part by itself would leave
        // "::ffff:" in front and count the address as IPv4.
        row("ipv6 ending in a dotted quad", false, "Log", "from ::ffff:192.168.1.5 now",
            "from [IP 1] now");
        row("private ipv4 of small numbers", false, "Log", "gateway 10.0.0.1", "gateway [IP 1]");
        // Digits that are no personal detail.
        row("memory sizes", false, "Phone memory free", "48.2 MB of 64.0 MB", "48.2 MB of 64.0 MB");
        row("software version and date", false, "Software version", "V 21.0.045, 14-03-2007",
            "V 21.0.045, 14-03-2007");
        // Four numbers of at most 255 have the exact shape of an IPv4 address, so shape alone
        // cannot decide. In this row and the ones after it the surroundings speak for a version: a
        // product name, the word "version", the item's name or a "v" directly in front.
        row("version of four numbers", false, "Log", "Tethra 7.1.22.0 started",
            "Tethra 7.1.22.0 started");
        row("version after its word", false, "Log", "version 7.1.180.0", "version 7.1.180.0");
        row("version item", false, "Tethra version", "7.1.180.33", "7.1.180.33");
        row("glued version", false, "Log", "v192.168.0.1", "v192.168.0.1");
        row("time stamp", false, "UTC timestamp", "1700000000", "1700000000");
        row("milliseconds", false, "Log", "took 1700000000123 ms", "took 1700000000123 ms");
        row("fraction", false, "Log", "pi 3.14159265358979", "pi 3.14159265358979");
        row("clock time", false, "Log", "2007-05-14 09:30:12 done", "2007-05-14 09:30:12 done");
        row("build number", false, "Windows version", "Microsoft Windows XP (Build 2600)",
            "Microsoft Windows XP (Build 2600)");
        row("colon words", false, "Log", "Error:: retry", "Error:: retry");

        // Spellings of personal details that are hidden too...
        row("imei in groups of blanks", false, "Log", "IMEI is 35 693803 564380 9 now",
            "IMEI is [serial 1] now");
        row("imei in groups in a file name", false, "File", "backup_35-693803-564380-9.zip",
            "backup_[serial 1].zip");
        row("imei in groups of eight and six", false, "Log", "35693803-564380-9", "[serial 1]");
        // The count is separated from the serial number by a blank, just as the groups of a spaced
        // IMEI are. Joining them would make 16 digits and either miss the number or swallow the
        // count.
        row("imei after a count", false, "Log", "phones: 2 356938035643809",
            "phones: 2 [serial 1]");
        row("iccid of 20 digits", false, "Log", "SIM 89490200001234567890 inserted",
            "SIM [serial 1] inserted");
        row("iccid of 19 digits in groups", false, "Log", "ICCID 8949 0200 0012 3456 789",
            "ICCID [serial 1]");
        // After a label such as S/N the value may be letters and digits of no fixed shape; the
        // label is what marks it, and it stays readable in the result.
        row("serial in hex after S/N", false, "Log", "S/N: 4F3A2B1C9D", "S/N: [serial 1]");
        row("serial after an equals sign", false, "Log", "serial=R58M1234ABC ok",
            "serial=[serial 1] ok");
        row("meid in hex after a numbered label", false, "Log", "MEID 2: A1000012345678",
            "MEID 2: [serial 1]");
        row("item named S/N", false, "S/N", "R58M1234ABC", "[serial 1]");
        row("item named with a colon", false, "Serial number:", "R58M1234ABC", "[serial 1]");
        row("item named IMEI 2", false, "IMEI 2", "356938035643817", "[serial 1]");
        row("item named ICCID", false, "ICCID", "8949020000123456789", "[serial 1]");
        // The two forms differ in shape: 8 hex digits, a dash and 16 more here, 40 hex digits in
        // one run in the next row.
        row("udid of a newer iphone", false, "Log", "device 00008030-001A2B3C4D5E802E paired",
            "device [serial 1] paired");
        row("udid of an older iphone", false, "Log",
            "udid 2b6f0cc904d137be2e1730235f5664094b831186", "udid [serial 1]");
        row("mac address in dotted groups", false, "Log", "station 001a.7dda.7113 joined",
            "station [MAC 1] joined");
        row("mac address without separators", false, "Log", "bdaddr 001A7DDA7113",
            "bdaddr [MAC 1]");
        row("ipv6 after a word and a colon", false, "Log", "peer:2001:db8::5", "peer:[IP 1]");
        row("phone number, international", false, "Log", "call +49 170 1234567 now",
            "call [phone number 1] now");
        row("phone number with an area code in brackets", false, "Log", "+1 (555) 123-4567",
            "[phone number 1]");
        row("phone number in one run", false, "Contact", "tel:+491701234567",
            "tel:[phone number 1]");
        // %2F stands for a slash. The encoded home folder is replaced together with its leading
        // %2F, while the separator after it stays encoded.
        row("home folder URL-encoded", false, "Log", "path=%2Fhome%2Fzoe%2FDesktop",
            "path=[home]%2FDesktop");
        row("other user's folder URL-encoded", false, "Log", "file=%2Fhome%2Fmira%2Fnotes.txt",
            "file=%2Fhome%2F[other user 1]%2Fnotes.txt");
        row("home folder in a file URL", true, "Log",
            "file:///C:/Documents%20and%20Settings/Zoe%20Mueller/x.log", "file:///[home]/x.log");
        row("home folder with its backslashes doubled", true, "Log",
            "\"C:\\\\Documents and Settings\\\\Zoe Mueller\\\\x\"", "\"[home]\\\\x\"");
        // %40 stands for the at sign. The address must end at the "&" and start after the "=", so
        // that the other parts of the query survive.
        row("e-mail address URL-encoded", false, "Log", "to=mira.kohl%40example.com&x=1",
            "to=[e-mail 1]&x=1");
        // The domain differs from the one in the identity, yet it goes with the name, as leaving
        // ".corp.example.com" would still point to the network. The port is kept.
        row("machine name with another domain", false, "Log", "from zoe-laptop.corp.example.com:22",
            "from [host]:22");
        row("dotted quad after an address word", false, "Log", "connected to 5.9.120.33",
            "connected to [IP 1]");
        row("dotted quad with a port", false, "Log", "5.9.120.33:443 refused",
            "[IP 1]:443 refused");
        // ...and their look-alikes, which stay.
        row("version of a product in a log", false, "Log", "Tethra 7.1.180.33 started",
            "Tethra 7.1.180.33 started");
        row("time stamp of 14 digits", false, "Log", "at 20070514093012 done",
            "at 20070514093012 done");
        row("byte count of 14 digits", false, "Log", "12345678901234 bytes",
            "12345678901234 bytes");
        row("count of 15 digits in thousands", false, "Log", "123 456 789 012 348 bytes",
            "123 456 789 012 348 bytes");
        // The last digit of an IMEI brings its Luhn sum to a multiple of ten. For 356938035643809
        // the sum is 70; with 8 at the end it is 69, so this is taken as an ordinary number.
        row("15 digits failing the check", false, "Log", "id 356938035643808",
            "id 356938035643808");
        row("microseconds", false, "Log", "1700000000123456 us", "1700000000123456 us");
        // The 20-digit SIM number hidden further up begins with 89, the prefix of telecom cards;
        // this run of the same length does not.
        row("20 digits not of a SIM", false, "Log", "12345678901234567890", "12345678901234567890");
        row("guid", false, "Log", "{9D14093C-8B2C-49aa-A328-35C1BDB2BC15}",
            "{9D14093C-8B2C-49aa-A328-35C1BDB2BC15}");
        row("checksum of 16 hex digits", false, "Log", "checksum 0123456789abcdef",
            "checksum 0123456789abcdef");
        row("word of 12 hex letters", false, "Log", "acceded facade", "acceded facade");
        // Three near misses of a serial label: another word follows "Serial", the value says that
        // nothing is known, and "SN" is only the start of a longer word.
        row("serial port", false, "Log", "Serial port: COM3", "Serial port: COM3");
        row("serial not known", false, "Log", "S/N: unknown", "S/N: unknown");
        row("label inside a word", false, "Log", "SNMP: 5 traps", "SNMP: 5 traps");
        row("time zone offset", false, "Log", "UTC+0100 and +1 day", "UTC+0100 and +1 day");
        row("sum with a plus", false, "Log", "3+4 = 7", "3+4 = 7");
    }
    // Each row gets a new masker, which is why the expected numbers start at 1 whatever rows ran
    // before.
    void masksEachCase()
    {
        QFETCH(bool, windows);
        QFETCH(QString, item);
        QFETCH(QString, value);
        QFETCH(QString, masked);
        CPersonalDetailsMasker masker(windows ? windowsUser() : linuxUser());
        QCOMPARE(masker.maskValue(item, value), masked);
    }

    // Account and machine names that are also everyday words in a log stay in running text, since
    // hiding them would damage it without protecting anyone. The home folder is hidden even then:
    // for root, "/root/certs" becomes "[home]/certs" while "root certificate" stays.
    void wordsThatAreNoOnesNameStay_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        QTest::newRow("user root") << "root"
                                   << "zoe-pc"
                                   << "root certificate in /root/certs"
                                   << "root certificate in [home]/certs";
        QTest::newRow("user admin") << "admin"
                                    << "zoe-pc"
                                    << "admin rights"
                                    << "admin rights";
        QTest::newRow("machine named debian") << "zoe"
                                              << "debian"
                                              << "Debian GNU/Linux 12 on debian"
                                              << "Debian GNU/Linux 12 on debian";
        QTest::newRow("a real name is hidden") << "zoe"
                                               << "zoe-pc"
                                               << "zoe on zoe-pc"
                                               << "[user] on [host]";
    }

    void wordsThatAreNoOnesNameStay()
    {
        QFETCH(QString, user);
        QFETCH(QString, host);
        QFETCH(QString, text);
        QFETCH(QString, masked);
        // The home of root is /root and not a folder under /home. The explicit QString gives both
        // branches one type even when string concatenation is set to yield a QStringBuilder.
        const QString home =
            user == QLatin1String("root") ? QStringLiteral("/root") : QString("/home/" + user);
        CPersonalDetailsMasker masker({user, home, {host}});
        QCOMPARE(masker.mask(text), masked);
    }

    // A learnt phone name is normally hidden wherever it appears. Here it equals the model, which
    // support needs to read, so it is hidden only as the value of its own item.
    void aPhoneNamedAsItsModel()
    {
        CLogItem root;
        auto* phone = new CLogItem(QStringLiteral("Phone"));
        phone->appendChild(new CLogItem(QStringLiteral("Phone name"), QStringLiteral("T-900")));
        phone->appendChild(new CLogItem(QStringLiteral("Model"), QStringLiteral("T-900")));
        phone->appendChild(new CLogItem(QStringLiteral("Owner"), QStringLiteral("Ada Lovelace")));
        root.appendChild(phone);
        CPersonalDetailsMasker masker(linuxUser());
        masker.learnFrom(&root);
        // The name is hidden in its item, but names nobody elsewhere.
        QCOMPARE(masker.maskValue(QStringLiteral("Phone name"), QStringLiteral("T-900")),
                 QStringLiteral("[name 1]"));
        QCOMPARE(masker.maskValue(QStringLiteral("Model"), QStringLiteral("T-900")),
                 QStringLiteral("T-900"));
        // Number 1 already belongs to the phone's name from the call above, so the owner gets
        // number 2 although no other name is replaced in this text.
        QCOMPARE(masker.mask(QStringLiteral("T-900 of Ada Lovelace")),
                 QStringLiteral("T-900 of [name 2]"));
    }

    // Values are compared in a common form, without blanks, dashes or URL encoding. Otherwise a
    // reader of the report would take one phone for several.
    void oneValueInEverySpellingIsOnePlaceholder()
    {
        CPersonalDetailsMasker masker(linuxUser());
        QCOMPARE(masker.mask(QStringLiteral("356938035643809, 35 693803 564380 9, "
                                            "35-693803-564380-9")),
                 QStringLiteral("[serial 1], [serial 1], [serial 1]"));
        QCOMPARE(masker.mask(QStringLiteral("+49 170 1234567 or +491701234567")),
                 QStringLiteral("[phone number 1] or [phone number 1]"));
        QCOMPARE(masker.mask(QStringLiteral("mira@example.com, mira%40example.com")),
                 QStringLiteral("[e-mail 1], [e-mail 1]"));
    }

    void theSameValueKeepsItsPlaceholder()
    {
        CPersonalDetailsMasker masker(linuxUser());
        QCOMPARE(masker.mask(QStringLiteral("356938035643809 and 356938035643817")),
                 QStringLiteral("[serial 1] and [serial 2]"));
        // The second serial number of the text above now comes as an item's value, and then in
        // groups under another item name; both must find the number it was given in free text.
        QCOMPARE(
            masker.maskValue(QStringLiteral("Serial number"), QStringLiteral("356938035643817")),
            QStringLiteral("[serial 2]"));
        QCOMPARE(masker.maskValue(QStringLiteral("IMEI"), QStringLiteral("35-693803-564381-7")),
                 QStringLiteral("[serial 2]"));
        // Letter case makes no difference to an e-mail address. The user name zoe in front of the
        // at sign is not replaced by itself, as the address is hidden as a whole.
        QCOMPARE(masker.mask(QStringLiteral("ZOE@EXAMPLE.COM, zoe@example.com, ben@example.com")),
                 QStringLiteral("[e-mail 1], [e-mail 1], [e-mail 2]"));
        QCOMPARE(masker.mask(QStringLiteral("/home/zoe zoe")), QStringLiteral("[home] [user]"));
        // The list holds each placeholder once, in the order in which it first appeared over the
        // calls above, not sorted by kind.
        QCOMPARE(masker.placeholders(),
                 QStringList({QStringLiteral("[serial 1]"), QStringLiteral("[serial 2]"),
                              QStringLiteral("[e-mail 1]"), QStringLiteral("[e-mail 2]"),
                              QStringLiteral("[home]"), QStringLiteral("[user]")}));
    }

    // "SN-AB12CD" is known as a serial number from its item in the tree. Once learnt it is found
    // inside a file name as well, right after an underscore, and learnFrom therefore has to run
    // before mask.
    void learntValuesAreHiddenEverywhere()
    {
        CLogItem root;
        auto* phone = new CLogItem(QStringLiteral("Phone"));
        phone->appendChild(new CLogItem(QStringLiteral("Serial"), QStringLiteral("SN-AB12CD")));
        phone->appendChild(new CLogItem(QStringLiteral("Owner"), QStringLiteral("Ada Lovelace")));
        root.appendChild(phone);
        CPersonalDetailsMasker masker(linuxUser());
        masker.learnFrom(&root);
        QCOMPARE(masker.mask(QStringLiteral("backup_SN-AB12CD.zip of Ada Lovelace")),
                 QStringLiteral("backup_[serial 1].zip of [name 1]"));
        QCOMPARE(masker.maskValue(QStringLiteral("Owner"), QStringLiteral("Ada Lovelace")),
                 QStringLiteral("[name 1]"));
    }

    void manyLearntValuesAreEachHidden()
    {
        // Fifty thousand owners, each named again in a text: each is hidden under its own
        // placeholder (a scan per value and position would take minutes here).
        CLogItem root;
        auto* owners = new CLogItem(QStringLiteral("Owners"));
        QString text;
        for (int i = 0; i < 50000; ++i) {
            // Padding to six digits gives names of one length, so that none is the beginning of
            // another, as "Owner 1" would be of "Owner 10".
            const QString owner = QStringLiteral("Owner %1").arg(i, 6, 10, QLatin1Char('0'));
            owners->appendChild(new CLogItem(QStringLiteral("Owner"), owner));
            text += owner + u'\n';
        }
        root.appendChild(owners);
        CPersonalDetailsMasker masker(linuxUser());
        masker.learnFrom(&root);
        // The text ends with a line break, which would add an empty last part and make 50001
        // lines.
        const QStringList lines = masker.mask(text).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 50000);
        QCOMPARE(lines.first(), QStringLiteral("[name 1]"));
        QCOMPARE(lines.last(), QStringLiteral("[name 50000]"));
        // The loop counts from 0 and the placeholders from 1, so owner 012345 is name 12346.
        QCOMPARE(masker.maskValue(QStringLiteral("Owner"), QStringLiteral("Owner 012345")),
                 QStringLiteral("[name 12346]"));
    }

    // The word inside a placeholder equals the user name, so text that was put in by one
    // replacement must not be searched by the next. The empty list also covers an identity without
    // machine names.
    void aPlaceholderIsNotMaskedAgain()
    {
        // A user called "user" must not turn "[user]" into "[[user]]".
        CPersonalDetailsMasker masker({QStringLiteral("user"), QStringLiteral("/home/user"), {}});
        QCOMPARE(masker.mask(QStringLiteral("/home/user/x user")),
                 QStringLiteral("[home]/x [user]"));
    }

    void largeTextsCostLinearTime()
    {
        // Long runs that almost match every finder; a quadratic finder would not end.
        const QString text = QString(200000, QLatin1Char('a')) + QString(200000, QLatin1Char('@')) +
                             QStringLiteral("1.").repeated(100000) +
                             QStringLiteral("ab:").repeated(100000) +
                             QString(200000, QLatin1Char('7'));
        // The input has 1,100,000 characters: three runs of 200,000, the pairs "1." with as many,
        // and the triples "ab:" with 300,000. Equal sizes show that the near matches were not
        // replaced by anything longer or shorter.
        CPersonalDetailsMasker masker(linuxUser());
        QCOMPARE(masker.mask(text).size(), text.size());
    }

    // Follows one exporter through its setting: off by default, on, and off again. The first
    // report must equal the fixture's expected one and leave no placeholders, so the address is
    // added to the PC log only after that comparison.
    void exporterHidesOnlyWhenAsked()
    {
        CReportFixture fixture;
        CPlainTextLogExportHandler handler;
        CLogExporter exporter;
        exporter.setHandler(&handler);
        exporter.addSource(&fixture.mobileLog);
        exporter.addSource(&fixture.pcLog);
        exporter.addSource(&fixture.updexLog);
        QVERIFY(!exporter.hidesPersonalDetails());
        QCOMPARE(withFixedTimeStamp(report(exporter)),
                 withFixedTimeStamp(CReportFixture::expectedReport()));
        QVERIFY(exporter.lastPlaceholders().isEmpty());

        auto* pc = fixture.pcLog.content();
        // One value of two lines, to show that each line's address gets a number of its own and
        // that the second line keeps its indentation in the plain-text layout.
        pc->addItem({QStringLiteral("Network")},
                    new CLogItem(QStringLiteral("Address"), QStringLiteral("192.168.7.9\n"
                                                                           "fe80::1")));
        exporter.setHidePersonalDetails(true);
        const QByteArray masked = report(exporter);
        QVERIFY2(masked.contains("Address: [IP 1]\n"
                                 "           [IP 2]\n"),
                 masked.constData());
        QVERIFY(!masked.contains("192.168.7.9"));
        QVERIFY(exporter.lastPlaceholders().contains(QStringLiteral("[IP 1]")));
        // A log copied from a view holds what the view shows.
        QByteArray copied;
        {
            // The inner block ends the stream's life, and its destructor writes the buffered text
            // into the array before the array is read.
            QTextStream stream(&copied);
            QVERIFY(exporter.writeLog(stream, *pc));
        }
        // Hiding is still switched on here; writeLog does not apply it, unlike write.
        QVERIFY(copied.contains("192.168.7.9"));
        // The address comes back once the setting is off, so masking changes only what is written
        // and leaves the log's own items as they were.
        exporter.setHidePersonalDetails(false);
        QVERIFY(report(exporter).contains("192.168.7.9"));
    }
};

// The tests need an event-loop application but no windows, hence the main function without a GUI.
// The class with Q_OBJECT is declared in a .cpp file, so the code moc generates for it has to be
// included after it.
QTEST_GUILESS_MAIN(TestPersonalDetails)
#include "tst_personaldetails.moc"
