/*
 * Counts how often one named notification is posted to the default NotificationCenter; the
 * observer is added when the counter is built and removed when it is destroyed.
 */
#pragma once

#include "platform/NotificationCenter.h"

#include <QObject>
#include <QString>

namespace testsupport {

// Counts the posts of one notification while it lives.
class PostCounter : public QObject {
public:
    explicit PostCounter(const QString& name)
    {
        platform::NotificationCenter::defaultCenter().addObserver(this, name,
            [this](const platform::Notification&) { ++count; });
    }
    // Removal keeps the lambda, which holds this, from running after the counter is gone.
    ~PostCounter() override { platform::NotificationCenter::defaultCenter().removeObserver(this); }
    // A copy would not be registered as an observer.
    PostCounter(const PostCounter&) = delete;
    PostCounter& operator=(const PostCounter&) = delete;

    int count = 0;
};

} // namespace testsupport
