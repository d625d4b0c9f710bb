#pragma once

#include <QString>

/** Whether \a path is no symbolic link and, where files have owners, belongs to the user
 *  running the program. Files in a folder that others may write to, such as the temporary
 *  folder, are read only then, so that nobody else can slip another file into the logs. */
bool isUserFile(const QString& path);
