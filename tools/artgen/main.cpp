// diagnova-artgen: paints every picture listed in the graphics table into a folder.
//
//   diagnova-artgen <graphics.table> <output folder>

#include "tools/artgen/artpainter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>

// Exit code 2 means wrong arguments, 1 means an unreadable table, a folder that cannot be made or
// at least one failed row, and 0 means that every row was painted and saved. A bad row is only
// counted and the loop goes on, so one run reports them all.
int main(int argc, char* argv[])
{
    // Text on the splash needs fonts, and fonts need a platform; no display is involved.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen in this constructor, so QT_QPA_PLATFORM has to be set before it.
    QGuiApplication app(argc, argv);

    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: diagnova-artgen <graphics.table> <output folder>\n");
        return 2;
    }

    QFile table(args.at(1));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "diagnova-artgen: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    if (!QDir().mkpath(args.at(2))) {
        std::fprintf(stderr, "diagnova-artgen: cannot create %s\n", qPrintable(args.at(2)));
        return 1;
    }

    // The columns are name, width, height and look: "ok_over 80 22 button:over" gives an 80 by 22
    // picture saved as ok_over.png. The name cannot hold a slash or a dot.
    const QRegularExpression row(QStringLiteral("^([a-z0-9_]+)\\s+(\\d+)\\s+(\\d+)\\s+(\\S+)$"));
    QTextStream in(&table);
    int lineNo = 0;
    int failures = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Blank and comment lines are counted too, so the reported number matches the table as an
        // editor shows it.
        ++lineNo;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QRegularExpressionMatch m = row.match(line);
        if (!m.hasMatch()) {
            std::fprintf(stderr, "%s:%d: not a picture row: %s\n", qPrintable(args.at(1)), lineNo,
                         qPrintable(line));
            ++failures;
            continue;
        }
        const QSize size(m.captured(2).toInt(), m.captured(3).toInt());
        QString error;
        const QImage image = CArtPainter::paint(m.captured(4), size, &error);
        const QString file = args.at(2) + QLatin1Char('/') + m.captured(1) + QStringLiteral(".png");
        if (image.isNull()) {
            std::fprintf(stderr, "%s:%d: %s\n", qPrintable(args.at(1)), lineNo, qPrintable(error));
            ++failures;
        } else if (!image.save(file, "PNG")) {
            std::fprintf(stderr, "diagnova-artgen: cannot write %s\n", qPrintable(file));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
