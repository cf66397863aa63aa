#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <utility>

namespace orvale::test {

// Answers a modal dialog that a call under test shows and waits on: from its
// construction on, it looks every 10 ms for a dialog of type Dialog as the active modal
// widget and hands the first one to the handler, which reads and closes it; it gives up
// after 30 s. Made before the call and kept while the call runs. UI thread only.
template <typename Dialog>
class ModalWatch
{
public:
    explicit ModalWatch(std::function<void(Dialog*)> handler)
    {
        m_clock.start();
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this, handler = std::move(handler)] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                if (m_clock.elapsed() > 30000)
                    m_poll.stop();
                return;
            }
            m_poll.stop();
            handler(dialog);
        });
        m_poll.start();
    }

private:
    QElapsedTimer m_clock;
    QTimer m_poll;
};

} // namespace orvale::test
