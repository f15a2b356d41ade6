#pragma once

#include "uRepSettingsFrame.h"

#include <QtWidgets/QFrame>

// A borderless panel holding one TSettingsFrame, always as high as the frame's
// current style, publishing the frame's settings and events as its own. Frame
// events arrive with this component as sender and are held back while it loads.
class ZAVCOMPONENTS_EXPORT TReportSettings : public QFrame
{
    Q_OBJECT
public:
    explicit TReportSettings(QWidget *parent = nullptr);

    TSettingsFrame *Frame() const { return m_frame; }

    TZavSourcesReference *SourceReference() const { return m_frame->SourceReference(); }
    void SetSourceReference(TZavSourcesReference *value) { m_frame->SetSourcesReference(value); }

    TRepMode Mode() const { return m_frame->RepMode(); }
    void SetMode(TRepMode value) { m_frame->SetRepMode(value); }
    TModeList ModeList() const { return m_frame->ModeList(); }
    void SetModeList(const TModeList &value) { m_frame->SetModeList(value); }
    bool PreviewMode() const { return Mode() == rmdPreview; }
    bool SaveMode() const { return Mode() == rmdSave; }
    bool ByEmailMode() const { return Mode() == rmdByEmail; }
    bool AutoPrint() const { return m_frame->GetAutoPrint(); }
    void SetAutoPrint(bool value) { m_frame->SetAutoPrint(value); }
    int Copies() const { return m_frame->Copies(); }
    void SetCopies(int value) { m_frame->SetCopies(value); }
    bool UseCurrentRecord() const { return m_frame->GetUseCurrentRecord(); }
    void SetUseCurrentRecord(bool value) { m_frame->SetUseCurrentRecord(value); }
    bool CurrentRecordEnabled() const { return m_frame->UseCurrentRecordEnabled(); }
    void SetCurrentRecordEnabled(bool value) { m_frame->SetUseCurrentRecordEnabled(value); }
    bool CurrentRecordVisible() const { return m_frame->UseCurrentRecordVisible(); }
    void SetCurrentRecordVisible(bool value) { m_frame->SetUseCurrentRecordVisible(value); }
    QString FolderSavingRep() const { return m_frame->GetFldrSavingRep(); }
    void SetFolderSavingRep(const QString &value) { m_frame->SetFldrSavingRep(value); }
    QString FolderSendRep() const { return m_frame->GetFldrSendRep(); }
    void SetFolderSendRep(const QString &value) { m_frame->SetFldrSendRep(value); }
    QString FolderEmailAddr() const { return m_frame->GetFldrEmailAddr(); }
    void SetFolderEmailAddr(const QString &value) { m_frame->SetFldrEmailAddr(value); }
    QString CurrentEmail() const { return m_frame->GetCurrentEmail(); }
    void SetCurrentEmail(const QString &value) { m_frame->SetCurrentEmail(value); }
    QStringList EmailList() const { return m_frame->GetEmailList(); }
    void SetEmailList(const QStringList &value) { m_frame->SetEmailList(value); }
    int EmailIndex() const { return m_frame->GetEmailIndex(); }
    void SetEmailIndex(int value) { m_frame->SetEmailIndex(value); }
    bool IsNewFileName() const { return m_frame->GetIsNewFileName(); }
    void SetIsNewFileName(bool value) { m_frame->SetIsNewFileName(value); }
    bool UseCurrentAddress() const { return m_frame->GetUseCurrentAddress(); }
    void SetUseCurrentAddress(bool value) { m_frame->SetUseCurrentAddress(value); }
    bool BottonChangeStyle() const { return m_frame->ChangeStyleButtonsVisible(); }
    void SetBottonChangeStyle(bool value) { m_frame->SetChangeStyleButtonsVisible(value); }
    bool ShortStyle() const { return m_frame->GetShortStyle(); }
    void SetShortStyle(bool value);
    int DeltaHeight() const { return m_frame->DeltaHeight(); }
    void SetDeltaHeight(int value);
    int TopPanelHeight() const { return m_frame->GetTopPanelHeight(); }
    void SetTopPanelHeight(int value);
    bool TopPanelsVisible() const { return m_frame->GetTopPanelsVisible(); }
    void SetTopPanelsVisible(bool value);
    bool HotTrack() const { return m_frame->GetHotTrack(); }
    void SetHotTrack(bool value) { m_frame->SetHotTrack(value); }
    bool PrintersExists() const { return m_frame->GetPrintersExists(); }
    int PrinterIndex() const { return m_frame->GetPrinterIndex(); }
    QMenu *Mn_RepSaveFolder() const { return m_frame->MenuRepSaveFldr(); }
    QMenu *Mn_SendRepFolder() const { return m_frame->MenuSendRepFldr(); }
    QMenu *Mn_EmailFolder() const { return m_frame->MenuEmailFldr(); }
    void AddControl(TRepMode mode, QWidget *control) { m_frame->AddControl(mode, control); }
    void AddControlInTopPanel(QWidget *control) { m_frame->AddControlInTopPanel(control); }

    TNotifyEvent &OnChangeMode() { return m_frame->OnChangeMode; }
    TNotifyEvent &OnCurrentRecChange() { return m_frame->OnCurrentRecChange; }
    TNotifyEvent &OnAutoPrintChange() { return m_frame->OnAutoPrintChange; }
    TNotifyEvent &OnSettingsChange() { return m_frame->OnSettingsChange; }
    TCanReDeltaHeightEvent &OnCanReDeltaHeight() { return m_frame->OnCanReDeltaHeight; }

    // Reading stored settings: events are held back between the two calls, and
    // Loaded offers the stored delta height to OnCanReDeltaHeight once more.
    void BeginLoad();
    void Loaded();

    // The height the panel keeps: its chrome plus the frame's current style.
    int FittedHeight() const;

private:
    void fitHeight();

    TSettingsFrame *m_frame;
};
