#pragma once
// The result files (CSV, federation XML) are written whole or not at all.

#include <QByteArray>
#include <QString>

// Writes `content` to `path` through a temporary file that replaces the target only when every
// write and the flush succeeded; an existing file stays as it was otherwise. Throws
// KovraRuntimeException naming the file and the reason.
void save_result_file(const QString &path, const QByteArray &content);
