// The processes the designer started, found through the process table: what
// a cancelled build leaves running is stopped with it.
#pragma once

#include <QList>

namespace orven::designer {

// The processes below this one (children, their children, ...) in this
// process's own process group: a child that leads a group of its own, and
// everything under it, is left to whoever started it.
QList<qint64> descendantProcesses();
// Stops every process below this one: each is frozen first, so that none
// can start another while the others are found, then killed. Returns how
// many were killed.
int stopDescendantProcesses();

}  // namespace orven::designer
