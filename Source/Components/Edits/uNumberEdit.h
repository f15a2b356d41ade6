#pragma once

#include "IInterfaceZavSources.h"
#include "REdit.h"
#include "zavsourceslink.h"

// Validation of a value about to be stored: the handler may change Value, or set
// IsError with an ErrorText.
using TOnValidateValueEvent =
    std::function<void(QObject *sender, double &value, QString &errorText, bool &isError)>;

// A formatted numeric edit: while focused the user edits a plain number with the
// locale's separators; otherwise the value is painted in DisplayFormat.
class ZAVCOMPONENTS_EXPORT TCustomNumberEdit : public QLineEdit, public IInterfaceZavSources
{
    Q_OBJECT
    Q_INTERFACES(IInterfaceZavSources)
public:
    explicit TCustomNumberEdit(QWidget *parent = nullptr);
    ~TCustomNumberEdit() override;

    // Text-source link.
    TZavSourcesReference *SourceReference() const { return m_link.reference(); }
    void SetSourcesReference(TZavSourcesReference *value) override { AssignSourcesReference(value); }
    void AssignSourcesReference(TZavSourcesReference *value) { m_link.assign(value); }
    TZavSources *GetSources() const { return m_link.sources(); }
    void UpdateSource(TZavSources *sources) override;

    double Value();
    void SetValue(double value);
    qint64 AsInteger() { return qint64(Value()); }
    void SetAsInteger(qint64 value) { SetValue(double(value)); }
    double MinValue() const { return m_minValue; }
    void SetMinValue(double value);
    double MaxValue() const { return m_maxValue; }
    void SetMaxValue(double value);
    int DecimalPlaces() const { return m_decimalPlaces; }
    void SetDecimalPlaces(int value);
    bool ZeroEmpty() const { return m_zeroEmpty; }
    void SetZeroEmpty(bool value);
    bool BeepOnError() const { return m_beepOnError; }
    void SetBeepOnError(bool value) { m_beepOnError = value; }
    bool CheckOnEndedInput() const { return m_checkOnEndedInput; }
    void SetCheckOnEndedInput(bool value) { m_checkOnEndedInput = value; }
    bool FormatOnEditing() const { return m_formatOnEditing; }
    void SetFormatOnEditing(bool value);
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &value);
    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment value);

    // Sets the value from a typed text (the Text property).
    void SetText(const QString &text);
    void Clear() { SetText(QString()); }
    virtual void Reset();

    // The text painted while the control is not focused.
    virtual QString GetDisplayText() const;
    virtual QString DefaultDisplayFormat() const;
    virtual bool IsValidChar(QChar key) const;
    // The range and validation rule; with raise, a refusal throws std::runtime_error
    // carrying the text the user is shown.
    double CheckValue(bool raise, double value);
    // Takes the value over from the edit text; the end of typing (Enter, leaving).
    void EndedInput();

    TNotifyEvent OnChange;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyPressEvent OnKeyPress;
    TOnValidateValueEvent OnValidateValue;

    // A typed text turned into one the float conversion accepts.
    static QString TextToValText(const QString &text);

protected:
    virtual void DataChanged();
    virtual void ReformatEditText();
    void UpdateData();
    QString EditText() const;

    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void insertFromClipboard();
    bool event(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    double textValue(const QString &text) const;
    void showInputError(const std::exception &error);
    void handleDialogKey(QKeyEvent *event);
    void onTextChanged();

    TZavSourcesLink m_link;
    Qt::Alignment m_alignment = Qt::AlignRight;
    bool m_focused = false;
    double m_value = 0;
    double m_minValue = 0;
    double m_maxValue = 0;
    int m_decimalPlaces = 2;
    bool m_beepOnError = true;
    bool m_checkOnEndedInput = false;
    bool m_zeroEmpty = true;
    bool m_formatOnEditing = false;
    bool m_formatting = false;
    QString m_displayFormat;
};

// The published number edit; its display format is the locale's currency format.
class ZAVCOMPONENTS_EXPORT TNumberEdit : public TCustomNumberEdit
{
    Q_OBJECT
public:
    explicit TNumberEdit(QWidget *parent = nullptr);

    QString DefaultDisplayFormat() const override;
};
