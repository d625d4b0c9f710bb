// diagnova-grabscreen: saves what the X display shows into a PNG file, for looking at the
// program under a virtual X server.
//
//   DISPLAY=:99 diagnova-grabscreen shot.png

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: diagnova-grabscreen <file.png>\n");
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(args.at(1), "PNG")) {
        std::fprintf(stderr, "diagnova-grabscreen: cannot grab the screen into %s\n",
                     qPrintable(args.at(1)));
        return 1;
    }
    return 0;
}
