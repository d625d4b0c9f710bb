// The Linux PC log's gathering against inxi -Fxz, the system report tool, on this machine: the
// time of each (median of several runs, after one to warm the caches) and how many facts each
// gives (the log's items with a value; inxi's fields with a value in its JSON output). Exits
// with 1 when the gathering takes more than half of inxi's time. Run by hand, not by CTest:
//
//   bench_linuxpclog [runs]          (default 10 runs of each)
//
// The middleware library is loaded as the program loads it (the registry stand-in of the
// environment), so that its file is looked up in the package database as in a real run.

#include "middleware/api/middlewareapi.h"
#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/sources/pc/clinuxenvlogsource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

int valueItems(const CLogItem* root)
{
    int count = 0;
    QList<const CLogItem*> pending{root};
    while (!pending.isEmpty()) {
        const CLogItem* node = pending.takeLast();
        count += node->hasValue() ? 1 : 0;
        const QList<CLogItem*> children = node->children();
        for (const CLogItem* child : children)
            pending.append(child);
    }
    return count;
}

int jsonFields(const QJsonValue& value)
{
    if (value.isArray()) {
        int count = 0;
        for (const QJsonValue& element : value.toArray())
            count += jsonFields(element);
        return count;
    }
    if (value.isObject()) {
        int count = 0;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            count += jsonFields(it.value());
        return count;
    }
    // inxi's headings are fields with an empty value.
    return value.isString() && value.toString().isEmpty() ? 0 : 1;
}

bool runInxi(const QStringList& arguments, QByteArray* output)
{
    QProcess inxi;
    inxi.start(QStringLiteral("inxi"), arguments);
    if (!inxi.waitForFinished(120000) || inxi.exitCode() != 0)
        return false;
    if (output)
        *output = inxi.readAllStandardOutput();
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 10;
    if (QStandardPaths::findExecutable(QStringLiteral("inxi")).isEmpty()) {
        std::fprintf(stderr, "bench_linuxpclog: inxi is not installed\n");
        return 2;
    }
    const bool bound = DMAPI_Initialize(MwApiVersion, nullptr) == MwOk;

    CLinuxEnvLogSource source;
    QList<double> ours;
    for (int run = 0; run <= runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        source.retrieve();
        if (run > 0)
            ours.append(timer.nsecsElapsed() / 1e6);
    }
    const int ourItems = valueItems(source.content()->rootItem());

    // --tty: inxi takes a pipe for an IRC client otherwise.
    const QStringList plain{QStringLiteral("--tty"), QStringLiteral("-Fxz")};
    QList<double> theirs;
    for (int run = 0; run <= runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (!runInxi(plain, nullptr)) {
            std::fprintf(stderr, "bench_linuxpclog: inxi -Fxz failed\n");
            return 2;
        }
        if (run > 0)
            theirs.append(timer.nsecsElapsed() / 1e6);
    }
    QByteArray json;
    runInxi(plain + QStringList{QStringLiteral("--output"), QStringLiteral("json"),
                                QStringLiteral("--output-file"), QStringLiteral("print")},
            &json);
    const int theirItems = jsonFields(QJsonDocument::fromJson(json).array());

    if (bound)
        DMAPI_Terminate(nullptr);
    const double ratio = median(ours) / median(theirs);
    std::printf("PC log gathering: median %.1f ms over %d runs, %d items\n", median(ours), runs,
                ourItems);
    std::printf("inxi -Fxz:        median %.1f ms over %d runs, %d fields\n", median(theirs),
                runs, theirItems);
    std::printf("time ratio %.3f (limit 0.5)%s\n", ratio,
                bound ? "" : "; the middleware library was not loaded");
    return ratio <= 0.5 ? 0 : 1;
}
