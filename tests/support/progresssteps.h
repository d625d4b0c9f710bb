#pragma once

#include <QList>

class QSignalSpy;

/** The step each progressChanged(int) signal caught by \a spy carried, in order. */
QList<int> progressSteps(const QSignalSpy& spy);
