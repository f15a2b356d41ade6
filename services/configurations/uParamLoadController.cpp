/*
 * Draws the load flags over the inspector's rows and turns presses on them into pool switches.
 * Init creates the registry and must come before Save, Cancel and the two calls that switch
 * everything. A press travels from eventFilter to MouseDown, which toggles through the registry,
 * repaints and notifies; while painting, the overlay asks IsOn for each flagged row in view.
 * m_dirty is set by a change to the working copy and cleared by Init, Save and Cancel.
 */
#include "uParamLoadController.h"

#include "uLoadSettingsRegistry.h"

#include "inspector.h"
#include "uOverloadInspClass.h"

#include "uTranslationModule.h"

#include "dialogs.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>

// Paints the flags over the inspector's rows, so that the inspector's own painting,
// whatever its style, stays as it is. Clicks pass through to the inspector.
class TdmParamLoadController::Overlay : public QWidget
{
public:
    // The viewport is the parent, so the overlay shares its coordinates and is deleted with it.
    Overlay(TdmParamLoadController *Owner, QWidget *Viewport)
        : QWidget(Viewport), m_owner(Owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(Viewport->rect());
        show();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        Inspector *inspector = m_owner->m_inspector;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // One index addresses both the row and its top-level item, so the two must stay in step
        // for a flag to land on its own row.
        for (int i = 0; i < inspector->rowCount(); ++i) {
            const InspectorRow *row = inspector->row(i);
            if (!HasFlag(row))
                continue;
            const QRect rect = inspector->visualItemRect(inspector->topLevelItem(i));
            // Hidden items have no valid rectangle, and rows scrolled out of view lie outside the
            // overlay.
            if (!rect.isValid() || !rect.intersects(this->rect()))
                continue;
            // In a row starting at 0 a plain flag covers pixels 1 to 14; a nested one starts at 1
            // + 6 = 7.
            drawFlag(painter, QRect(rect.left() + m_owner->FlagStart(row), rect.top() + 1, FlagSize, FlagSize),
                     m_owner->IsOn(row->tag()));
        }
    }

private:
    // On: a filled green disc; off: a grey ring.
    static void drawFlag(QPainter &Painter, const QRect &Rect, bool On)
    {
        Painter.setPen(QPen(On ? QColor(0, 128, 0) : QColor(128, 128, 128), 1.5));
        Painter.setBrush(On ? QColor(0, 192, 0) : Qt::transparent);
        // The inset of 2 on each side leaves a 10-pixel circle in the 14-pixel square, with room
        // for the pen.
        Painter.drawEllipse(Rect.adjusted(2, 2, -2, -2));
    }

    TdmParamLoadController *m_owner;
};

TdmParamLoadController::TdmParamLoadController(QObject *Owner, Inspector *Inspector)
    : QObject(Owner), m_inspector(Inspector)
{
    // The overlay belongs to the viewport but paints through this controller, which therefore has
    // to live as long as the viewport keeps painting.
    m_overlay = new Overlay(this, Inspector->viewport());
    Inspector->viewport()->installEventFilter(this);
    // Scrolling moves the rows under the overlay, so the flags are drawn again at their new
    // places.
    connect(Inspector->verticalScrollBar(), &QScrollBar::valueChanged, m_overlay, qOverload<>(&QWidget::update));
}

TdmParamLoadController::~TdmParamLoadController() = default;

void TdmParamLoadController::Init(db::Session *Session, const QString &Schema, int ConfigId)
{
    m_registry = std::make_unique<TLoadSettingsRegistry>(Session, ConfigId, Schema);
    m_registry->Load();
    m_dirty = false;
}

void TdmParamLoadController::SelectSection(int SectionId)
{
    // The section is remembered because Save shows it again after reloading.
    m_sectionId = SectionId;
    if (m_registry)
        m_registry->LoadSection(m_moduleId, SectionId);
    repaint();
}

bool TdmParamLoadController::IsOn(int ParamId) const
{
    return m_registry && m_registry->IsOn(ParamId);
}

bool TdmParamLoadController::HasFlag(const InspectorRow *Row)
{
    return Row && !Row->isCategory()
        && (dynamic_cast<const TConfValueInfo *>(Row) || dynamic_cast<const TConfArray *>(Row)
            || dynamic_cast<const TConfTable *>(Row));
}

int TdmParamLoadController::FlagStart(const InspectorRow *Row) const
{
    return FlagLeft + (IsNested && IsNested(Row) ? NestedShift : 0);
}

bool TdmParamLoadController::MouseDown(InspectorRow *Row, int X, Qt::MouseButton Button)
{
    if (Button == Qt::RightButton || !m_registry || !HasFlag(Row))
        return false;
    const int start = FlagStart(Row);
    // Both ends count: a plain row reacts from 1 to 16 and a nested one from 7 to 22, slightly
    // wider than the drawn flag.
    if (X < start || X > start + (FlagRight - FlagLeft))
        return false;
    bool done = false;
    // The wanted state is the opposite of the one shown; a parameter missing from the section's
    // list counts as off, so it is asked to go on.
    m_registry->TogglePool(m_moduleId, Row->tag(), done, !IsOn(Row->tag()));
    if (done)
        m_dirty = true;
    // This also runs after a refusal, since TogglePool has read the flags again. The result true
    // means the press was handled, not that the pool switched.
    repaint();
    notify(done);
    return true;
}

bool TdmParamLoadController::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched != m_inspector->viewport())
        return false;
    // The overlay is not in a layout, so it has to follow the viewport's size here.
    if (Event->type() == QEvent::Resize)
        m_overlay->setGeometry(m_inspector->viewport()->rect());
    if (Event->type() != QEvent::MouseButtonPress)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(Event);
    const QPoint at = mouse->position().toPoint();
    QTreeWidgetItem *item = m_inspector->itemAt(at);
    if (!item)
        return false;
    InspectorRow *row = m_inspector->row(m_inspector->indexOfTopLevelItem(item));
    // The press still selects the row, as any press does.
    MouseDown(row, at.x() - m_inspector->visualItemRect(item).left(), mouse->button());
    return false;
}

void TdmParamLoadController::Save()
{
    m_registry->Save();
    int pools = 0;
    int unloaded = 0;
    // The counts are asked for after the write, so the message comes from the database's state
    // once the flags are saved.
    m_registry->PoolCounts(pools, unloaded);
    win::Dialogs::instance().messageBox(m_inspector->window(),
                                        TranslatedOrSame(QStringLiteral("Всего пулов:")) + QLatin1Char(' ')
                                            + QString::number(pools) + QStringLiteral("\r\n")
                                            + TranslatedOrSame(QStringLiteral("Будет выгружено:")) + QLatin1Char(' ')
                                            + QString::number(unloaded),
                                        QString(), win::MessageBoxFlag::Ok | win::MessageBoxFlag::IconInformation);
    m_dirty = false;
    m_registry->Load();
    // Load refills only the table; the list behind the overlay needs its section read again.
    SelectSection(m_sectionId);
}

void TdmParamLoadController::Cancel()
{
    m_dirty = false;
    m_registry->Load();
}

void TdmParamLoadController::SwitchOnAll()
{
    m_registry->SetAll(1);
    m_dirty = true;
    // Reported like an agreed switch, although no pool dialog was shown, so that the editor
    // enables saving.
    notify(true);
}

void TdmParamLoadController::SwitchOffAll()
{
    m_registry->SetAll(0);
    m_dirty = true;
    notify(true);
}

void TdmParamLoadController::notify(bool Done)
{
    if (OnNotify)
        OnNotify(Done);
}

void TdmParamLoadController::repaint()
{
    // A sibling widget added to the viewport later would otherwise lie on top of the flags.
    m_overlay->raise();
    m_overlay->update();
}
