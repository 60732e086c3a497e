// Drives the windows a command opens as a user does, from inside their own
// event loops: each step waits until its window is shown (and, when a modal
// window is up, until its window is the one on top), then acts in it.  A
// window a step has met must stay on screen until the step that presses its
// own OK or Cancel, or the step that waits for it to close by itself; one
// that is hidden or closed sooner is a failure.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace dravin::test {

class WindowDriver : public QObject {
public:
    enum class Ends {
        Stays,        // the window stays open after the step
        ClosesIt,     // the step presses the window's own OK or Cancel
        ClosesItself, // the window closes by itself (a progress window); the
                      // step waits for that
    };
    struct Step {
        QString window;   // the window's object name or class name (without namespace)
        QString what;     // what the user does, for the failure messages
        std::function<void(QWidget *)> act;
        Ends ends = Ends::Stays;
        // The window may not come (a comparison with nothing to compare):
        // the step is passed over once the next step's window is up.
        bool optional = false;
    };

    explicit WindowDriver(std::vector<Step> steps, int stepTimeoutMs = 60000)
        : steps_(std::move(steps)), timeoutMs_(stepTimeoutMs)
    {
        qApp->installEventFilter(this);
        schedule();
    }
    ~WindowDriver() override { qApp->removeEventFilter(this); }

    // Every step ran (and every window that closes itself has closed).
    bool finished() const { return next_ >= steps_.size() && waitingClose_.isNull(); }
    QStringList failures;
    // The windows the steps met, in order.
    QStringList met;

    // Gives up: records why and closes the modal windows, so that the
    // command's loops end.
    void abandon(const QString &why)
    {
        if (abandoned_)
            return;
        abandoned_ = true;
        failures << why;
        for (int guard = 0; guard < 20; ++guard) {
            QWidget *top = QApplication::activeModalWidget();
            if (!top)
                break;
            top->close();
            QCoreApplication::processEvents();
        }
    }

    static QString nameOf(const QWidget *w)
    {
        QString cls = QString::fromLatin1(w->metaObject()->className());
        cls = cls.mid(cls.lastIndexOf(u':') + 1);
        return cls;
    }
    static bool matches(const QWidget *w, const QString &name)
    {
        return w->objectName() == name || nameOf(w) == name;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (abandoned_)
            return false;
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide || event->type() == QEvent::Close) {
            auto *w = qobject_cast<QWidget *>(watched);
            // A window that closes by itself may do so before the driver's
            // next turn: it is met when it shows.
            if (w && event->type() == QEvent::Show && w->isWindow() && next_ < steps_.size()
                && steps_[next_].ends == Ends::ClosesItself && !steps_[next_].act && matches(w, steps_[next_].window)) {
                met << steps_[next_].window;
                tracked_.push_back({w, steps_[next_].window, true});
                waitingClose_ = w;
                ++next_;
            }
            if (w && (event->type() != QEvent::Show)) {
                for (Tracked &t : tracked_) {
                    if (t.window == w && !t.closing) {
                        failures << QStringLiteral("%1 closed before its own OK or Cancel (while: %2)")
                                        .arg(t.name, currentWhat());
                        t.closing = true;   // said once
                    }
                }
                if (waitingClose_ == w)
                    waitingClose_ = nullptr;
            }
            if (w && w->isWindow())
                schedule();
        }
        return false;
    }

private:
    struct Tracked {
        QPointer<QWidget> window;
        QString name;
        bool closing = false;
    };

    // The step begun last: what the user was doing when a window went.
    QString currentWhat() const
    {
        if (next_ == 0)
            return QStringLiteral("before the first step");
        const Step &step = steps_[next_ - 1];
        return step.window + QStringLiteral(": ") + step.what;
    }

    void schedule()
    {
        if (scheduled_)
            return;
        scheduled_ = true;
        QTimer::singleShot(0, this, [this] {
            scheduled_ = false;
            advance();
        });
        // A step that never finds its window: the command is abandoned.
        if (!watchdog_) {
            watchdog_ = new QTimer(this);
            watchdog_->setSingleShot(true);
            connect(watchdog_, &QTimer::timeout, this, [this] {
                if (!finished())
                    abandon(QStringLiteral("no progress at %1").arg(currentWhat()));
            });
        }
        watchdog_->start(timeoutMs_);
    }

    QWidget *find(const QString &name) const
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && matches(modal, name))
            return modal;
        for (QWidget *w : QApplication::allWidgets()) {
            if (!w->isVisible() || !matches(w, name))
                continue;
            // Under a modal window only that window (or what it owns) is
            // for the user to act in.
            if (modal && w->isWindow() && w != modal && !modal->isAncestorOf(w))
                continue;
            return w;
        }
        return nullptr;
    }

    void advance()
    {
        if (abandoned_)
            return;
        // Lost windows are said when they are hidden; here those that were
        // deleted without being hidden first.
        for (Tracked &t : tracked_) {
            if (!t.window && !t.closing) {
                failures << QStringLiteral("%1 went before its own OK or Cancel (while: %2)").arg(t.name, currentWhat());
                t.closing = true;
            }
        }
        if (waitingClose_)
            return;
        while (next_ < steps_.size()) {
            const Step &step = steps_[next_];
            QWidget *w = find(step.window);
            if (!w && step.optional && next_ + 1 < steps_.size() && find(steps_[next_ + 1].window)) {
                ++next_;
                continue;
            }
            if (!w || busy_.contains(w))
                return;
            const size_t index = next_++;
            bool known = false;
            for (Tracked &t : tracked_) {
                if (t.window == w) {
                    known = true;
                    if (steps_[index].ends != Ends::Stays)
                        t.closing = true;
                }
            }
            if (!known) {
                met << step.window;
                tracked_.push_back({w, step.window, step.ends != Ends::Stays});
            }
            if (step.ends == Ends::ClosesItself)
                waitingClose_ = w;
            if (step.act) {
                QPointer<QWidget> guard(w);
                busy_.append(guard);
                step.act(w);
                busy_.removeAll(guard);
                busy_.removeAll(QPointer<QWidget>());
            }
            schedule();
            return;
        }
    }

    std::vector<Step> steps_;
    size_t next_ = 0;
    int timeoutMs_;
    bool scheduled_ = false;
    bool abandoned_ = false;
    QTimer *watchdog_ = nullptr;
    std::vector<Tracked> tracked_;
    QList<QPointer<QWidget>> busy_;
    QPointer<QWidget> waitingClose_;
};

} // namespace dravin::test
