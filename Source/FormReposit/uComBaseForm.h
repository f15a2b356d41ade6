#pragma once

// The root of every form of the system. It links the form's localisable controls to a
// text source filled with the default texts, translates the texts of the form's
// components into the user's language once, when the form is first shown, and keeps
// every exception raised while the form handles an event inside the form.
//
// Creation runs in two steps, since the steps that depend on the derived form's
// components cannot run inside a base constructor: the constructors build the form
// (the derived constructor creates the controls), then AfterConstruction runs
// InitImages, InitTexts, the creation steps, FormCreate (the form's OnCreate) and the
// after-creation steps. Create forms with CreateForm<T>(...), which does both.

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QDialog>

#include <exception>
#include <memory>
#include <utility>

class QAction;
class TLanguagesDM;
class TZavSources;
class TZavSourcesReference;

enum TCloseAction { caNone, caHide, caFree, caMinimize };

// Bits of TranslationFlags.
namespace TranslationFlag {
constexpr int Application = 2;
constexpr int Report = 4;
} // namespace TranslationFlag

class TComBaseForm : public QDialog
{
    Q_OBJECT
public:
    // Throws "The translation module is not initialized!" when the module has none.
    explicit TComBaseForm(QWidget *AOwner = nullptr);
    ~TComBaseForm() override;

    // Finishes creation; CreateForm calls it once, after the constructors.
    void AfterConstruction();
    bool IsConstructed() const { return m_constructed; }

    void SetAplTranslation(bool Value);
    int TranslationFlags() const { return m_translationFlags; }
    // The form sets the component's texts in code; no effect once the form was translated.
    void ExcludeFromTranslation(QObject *Component);
    bool IsExcludedFromTranslation(const QObject *Component) const;
    // The form's own caption stays out of the automatic translation.
    void KeepFormCaption();
    void TranslateForm();
    bool IsTranslated() const { return m_translated; }
    bool IsClosed() const { return m_closed; }
    TLanguagesDM *GetLanguagesDM();
    void FillDefSources(TZavSources *Sources);

    TZavSourcesReference *ZavSourcesReference = nullptr;
    // The default texts of the form's localisable controls.
    TZavSources *DefSources = nullptr;
    QAction *acTraceOptsExist = nullptr;
    // Extra phrases a derived form adds for the developers' phrase collection.
    QStringList PhraseList;

protected:
    virtual void AfterTranslate() {}
    // Runs only when the optional resource module is loaded.
    virtual void InitImages() {}
    virtual void InitTexts();
    // Before the form's OnCreate.
    virtual void CreationSteps() {}
    // The form's OnCreate: derived forms call the inherited one first.
    virtual void FormCreate();
    // After the form's OnCreate.
    virtual void AfterCreationSteps() {}
    virtual void FormShow() {}
    virtual bool FormCloseQuery() { return true; }
    virtual void FormClose(TCloseAction &Action);
    // An exception that reached the form while it handled an event.
    virtual void ApplicationEventsException(const std::exception &e);

    // Runs Handler with the form's exception handling; for action and button handlers.
    template<typename Handler>
    void guarded(Handler &&handler)
    {
        try {
            handler();
        } catch (const std::exception &e) {
            ApplicationEventsException(e);
        }
    }

    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void done(int r) override;

    static bool ResourceModuleLoaded();

private:
    void SetComponentOwnerFlag();
    bool runCloseHandling();
    void linkSourceControls();
    void translateOneText(QString &text);

    int m_translationFlags = 0;
    bool m_aplRequested = false;
    bool m_repRequested = false;
    bool m_keepCaption = false;
    bool m_closed = false;
    bool m_translated = false;
    bool m_shownOnce = false;
    bool m_constructed = false;
    bool m_closing = false;
    std::unique_ptr<QList<QPointer<QObject>>> m_excluded;
};

// Creates a form and finishes its creation; a failure frees it and passes on.
template<typename Form, typename... Args>
Form *CreateForm(Args &&...args)
{
    std::unique_ptr<Form> form(new Form(std::forward<Args>(args)...));
    form->AfterConstruction();
    return form.release();
}

// The text of an exception as the system's messages show it.
QString ExceptionText(const std::exception &e);
