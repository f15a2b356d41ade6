#pragma once

#include "messagetarget.h"
#include "win_global.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>

class QWidget;

namespace win {

class WindowHandlePrivate;

// Gives a form (or a hidden messaging object) a window handle. Created as a child of
// the form, it lives and dies with it; the title follows the form's window title unless
// set explicitly.
class WIN_EXPORT WindowHandle : public QObject, public MessageTarget
{
    Q_OBJECT
public:
    using Handler = std::function<qintptr(quint32 msg, quintptr wParam, qintptr lParam)>;

    explicit WindowHandle(const QString &className, QObject *parent = nullptr);
    ~WindowHandle() override;

    quintptr handle() const;
    void setHandler(Handler handler);
    Handler handler() const;
    void setTitle(const QString &title);
    void setTopLevel(bool topLevel);

    // The handle of a widget's WindowHandle, 0 when it has none.
    static quintptr handleOf(const QWidget *widget);

    qintptr handleMessage(quint32 msg, quintptr wParam, qintptr lParam) override;
    QString className() const override;
    QString title() const override;
    bool isTopLevel() const override;

private:
    std::unique_ptr<WindowHandlePrivate> d;
};

} // namespace win
