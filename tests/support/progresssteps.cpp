/*
 * Turns the recorded signals into a list of their first arguments.
 */
#include "tests/support/progresssteps.h"

#include <QSignalSpy>

QList<int> progressSteps(const QSignalSpy& spy)
{
    QList<int> steps;
    for (const QList<QVariant>& arguments : spy)
        steps.append(arguments.at(0).toInt());
    return steps;
}
