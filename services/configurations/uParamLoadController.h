#pragma once

// Draws, in front of every parameter row of the configuration body editor's inspector,
// whether the parameter is sent to the terminals, and switches the parameter's pool on
// a click in that flag (after the pool dialog). The flags live in the session's working
// copy until Save writes them; Cancel and Save start again from the stored flags.

#include <QtCore/QObject>

#include <functional>
#include <memory>

class Inspector;
class InspectorRow;
class QWidget;
class TLoadSettingsRegistry;
namespace db {
class Session;
}

class TdmParamLoadController : public QObject
{
    Q_OBJECT
public:
    // The flag area in pixels from a row's left edge; rows nested one level (the
    // template's rows under their header) have it NestedShift further right.
    static constexpr int FlagLeft = 1;
    static constexpr int FlagRight = 16;
    static constexpr int NestedShift = 6;
    static constexpr int FlagSize = 14;

    TdmParamLoadController(QObject *Owner, Inspector *Inspector);
    ~TdmParamLoadController() override;

    // Creates the registry of the configuration and fills the working copy.
    void Init(db::Session *Session, const QString &Schema, int ConfigId);
    void SetModule(int Id) { m_moduleId = Id; }
    int GetModule() const { return m_moduleId; }
    // Shows the flags of a section of the current module.
    void SelectSection(int SectionId);
    // Writes the working copy, tells the pool counts and starts again from the stored flags.
    void Save();
    void Cancel();
    void SwitchOnAll();
    void SwitchOffAll();
    bool Dirty() const { return m_dirty; }
    bool IsOn(int ParamId) const;
    TLoadSettingsRegistry *Registry() const { return m_registry.get(); }

    // Told whether a click switched a pool (the operator agreed); the editor enables its
    // save button on true.
    std::function<void(bool)> OnNotify;
    // Whether a row is nested one level; none is without it.
    std::function<bool(const InspectorRow *)> IsNested;

    // Whether a row carries a flag: parameter, array and table rows.
    static bool HasFlag(const InspectorRow *Row);
    // The flag area of a row, in pixels from its left edge.
    int FlagStart(const InspectorRow *Row) const;
    // A press at X pixels from the row's left edge; true when it asked about the pool.
    bool MouseDown(InspectorRow *Row, int X, Qt::MouseButton Button);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    class Overlay;
    void notify(bool Done);
    void repaint();

    Inspector *m_inspector;
    Overlay *m_overlay = nullptr;
    std::unique_ptr<TLoadSettingsRegistry> m_registry;
    int m_moduleId = 0;
    int m_sectionId = 0;
    bool m_dirty = false;
};
