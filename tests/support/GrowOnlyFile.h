#pragma once

#include <QByteArray>
#include <QString>

// A file that can be written and grow but never shrink: a memory file sealed against shrinking. A
// truncation fails with "Operation not permitted" even for root, where permissions stop nothing.
class GrowOnlyFile
{
public:
    explicit GrowOnlyFile(const QByteArray& content);
    ~GrowOnlyFile();
    GrowOnlyFile(const GrowOnlyFile&) = delete;
    GrowOnlyFile& operator=(const GrowOnlyFile&) = delete;

    bool isValid() const { return descriptor >= 0; }
    // A path that opens this same file, also through a symbolic link to it.
    QString path() const;

private:
    int descriptor = -1;
};
