#include "ReportSettings.h"

#include <QtCore/QEvent>

#include <functional>
#include <QtWidgets/QVBoxLayout>

namespace {

// Calls back when the watched widget has been resized.
class ResizeWatcher : public QObject
{
public:
    ResizeWatcher(QObject *parent, std::function<void()> resized) : QObject(parent), m_resized(std::move(resized)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_resized();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_resized;
};

} // namespace

TReportSettings::TReportSettings(QWidget *parent)
    : QFrame(parent)
    , m_frame(new TSettingsFrame(this, this))
{
    setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    resize(m_frame->width(), m_frame->height());
    m_frame->show();
    fitHeight();
    // The frame's own collapse and expand buttons change its style behind the setters.
    m_frame->installEventFilter(new ResizeWatcher(this, [this] {
        if (height() != FittedHeight())
            fitHeight();
    }));
}

int TReportSettings::FittedHeight() const
{
    const int content = m_frame->GetShortStyle() ? m_frame->GetShortStyleHeight()
                                                  : m_frame->GetLongStyleHeight();
    return (height() - contentsRect().height()) + content;
}

void TReportSettings::fitHeight()
{
    setFixedHeight(FittedHeight());
}

void TReportSettings::SetShortStyle(bool value)
{
    m_frame->SetShortStyle(value);
    fitHeight();
}

void TReportSettings::SetDeltaHeight(int value)
{
    m_frame->SetDeltaHeight(value);
    fitHeight();
}

void TReportSettings::SetTopPanelHeight(int value)
{
    m_frame->SetTopPanelHeight(value);
    fitHeight();
}

void TReportSettings::SetTopPanelsVisible(bool value)
{
    m_frame->SetTopPanelsVisible(value);
    fitHeight();
}

void TReportSettings::BeginLoad()
{
    m_frame->SetLoading(true);
}

void TReportSettings::Loaded()
{
    m_frame->SetLoading(false);
    // The stored value was applied unasked; now the handler gets its say.
    const int stored = m_frame->DeltaHeight();
    int value = stored;
    bool resize = true;
    if (m_frame->OnCanReDeltaHeight)
        m_frame->OnCanReDeltaHeight(this, value, resize);
    if (resize && value != stored)
        m_frame->SetDeltaHeight(value);
    fitHeight();
}
