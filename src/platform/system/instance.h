// The single-instance rule: a lock file held for the whole run.
#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace dravin::system {

class SingleInstance {
public:
    // `lockPath` defaults to a file in the runtime folder of the user.
    explicit SingleInstance(const QString &lockPath = {});
    ~SingleInstance();
    // True when this process holds the lock: no other instance runs.
    bool acquired() const { return acquired_; }
    static QString defaultLockPath();

private:
    std::unique_ptr<QLockFile> lock_;
    bool acquired_ = false;
};

} // namespace dravin::system
