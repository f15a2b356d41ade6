#pragma once

#include "IInterfaceZavSources.h"
#include "REdit.h"
#include "zavcolor.h"
#include "zavsourceslink.h"

#include <QtCore/QPointer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QWidget>

class QButtonGroup;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;

enum TRepMode { rmdPreview, rmdSave, rmdByEmail };
using TModeList = QList<TRepMode>; // a set: each mode at most once, in mode order
using TCanReDeltaHeightEvent = std::function<void(QObject *sender, int &newDeltaHeight, bool &resize)>;

// A check box that turns bold while hot-tracked and shows its checked colour.
class ZAVCOMPONENTS_EXPORT TFlatCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit TFlatCheckBox(QWidget *parent = nullptr);

    TColor CheckedColor() const { return m_checkedColor; }
    void SetCheckedColor(TColor value);
    bool HotTrack() const { return m_hotTrack; }
    void SetHotTrack(bool value) { m_hotTrack = value; }
    void RefreshColor();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    TColor m_checkedColor = ZavColor::clHotLight;
    bool m_hotTrack = false;
};

// Says what happens to a report about to be made: preview, save to a file or send
// by e-mail; printing at once; the folders; the addressee.
class ZAVCOMPONENTS_EXPORT TSettingsFrame : public QWidget, public IInterfaceZavSources
{
    Q_OBJECT
    Q_INTERFACES(IInterfaceZavSources)
public:
    // Events carry eventSender (the frame itself when null) as their sender.
    explicit TSettingsFrame(QWidget *owner = nullptr, QObject *eventSender = nullptr);
    ~TSettingsFrame() override;

    TZavSourcesReference *SourceReference() const { return m_link.reference(); }
    void SetSourcesReference(TZavSourcesReference *value) override { AssignSourcesReference(value); }
    void AssignSourcesReference(TZavSourcesReference *value) { m_link.assign(value); }
    TZavSources *GetSources() const { return m_link.sources(); }
    void UpdateSource(TZavSources *sources) override;
    QString GetSourceString(int id) const;

    // Events are held back while this is set: the wrapping component is loading.
    void SetLoading(bool value) { m_loading = value; }
    bool IsLoading() const { return m_loading; }

    TRepMode RepMode() const { return m_mode; }
    void SetRepMode(TRepMode mode);
    TModeList ModeList() const { return m_modeList; }
    void SetModeList(const TModeList &value);
    void ModeListAddItem(TRepMode mode);
    void ModeListDelItem(TRepMode mode);

    bool GetAutoPrint() const;
    void SetAutoPrint(bool value);
    int Copies() const;
    void SetCopies(int value);
    int GetPrinterIndex() const { return m_printerIndex; }
    void SetPrinterIndex(int value);
    bool GetPrintersExists() const;
    bool GetUseCurrentRecord() const;
    void SetUseCurrentRecord(bool value);
    void SetUseCurrentRecordEnabled(bool value);
    bool UseCurrentRecordEnabled() const;
    void SetUseCurrentRecordVisible(bool value);
    bool UseCurrentRecordVisible() const;
    bool GetIsNewFileName() const { return m_newFileName; }
    void SetIsNewFileName(bool value);
    bool GetUseCurrentAddress() const;
    void SetUseCurrentAddress(bool value);

    QString GetFldrSavingRep() const;
    void SetFldrSavingRep(const QString &value);
    QString GetFldrSendRep() const;
    void SetFldrSendRep(const QString &value);
    QString GetFldrEmailAddr() const;
    void SetFldrEmailAddr(const QString &path);
    QString GetCurrentEmail() const;
    void SetCurrentEmail(const QString &text);
    QStringList GetEmailList() const;
    void SetEmailList(const QStringList &list);
    int GetEmailIndex() const;
    void SetEmailIndex(int value);
    void AddEmail(const QString &text);
    void DelEmail(const QString &text);

    bool GetShortStyle() const;
    void SetShortStyle(bool value);
    int GetLongStyleHeight() const { return m_longStyleHeight; }
    int GetShortStyleHeight() const { return m_shortStyleHeight; }
    bool GetHotTrack() const { return m_hotTrack; }
    void SetHotTrack(bool value);
    int DeltaHeight() const { return m_deltaHeight; }
    void SetDeltaHeight(int value);
    int GetTopPanelHeight() const;
    void SetTopPanelHeight(int value);
    bool GetTopPanelsVisible() const { return m_topPanelsVisible; }
    void SetTopPanelsVisible(bool value);
    void SetChangeStyleButtonsVisible(bool value);
    bool ChangeStyleButtonsVisible() const;

    void AddControlInTopPanel(QWidget *control);
    void AddControl(TRepMode mode, QWidget *control);

    QMenu *MenuRepSaveFldr() const { return m_menuSave; }
    QMenu *MenuSendRepFldr() const { return m_menuSend; }
    QMenu *MenuEmailFldr() const { return m_menuEmail; }

    // The folder buttons' actions, run by their clicks.
    void BrowseSavingFolder();
    void BrowseSendFolder();
    void BrowseEmailFolder();

    TNotifyEvent OnChangeMode;
    TNotifyEvent OnCurrentRecChange;
    TNotifyEvent OnAutoPrintChange;
    TNotifyEvent OnSettingsChange;
    TCanReDeltaHeightEvent OnCanReDeltaHeight;

    QString ModeName(TRepMode mode) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void buildTopPanels();
    void buildModeArea();
    void buildShortStyle();
    void buildMenus();
    void initPrinters();
    void reSize();
    void refreshModeButtons();
    void colourBoxes();
    void fire(const TNotifyEvent &event);
    void settingsChanged() { fire(OnSettingsChange); }
    void currentRecordClicked(QCheckBox *clicked);
    void autoPrintClicked(QCheckBox *clicked);
    void addressClicked();
    void emailPicked(int index);
    void emailKey(QKeyEvent *event);
    bool acceptFolder(const QString &value, int nameId) const;
    bool acceptEmail(const QString &text) const;
    void showBadChars(int nameId, const QString &value) const;
    void prepareEmailMenu();
    void widenToShortStyle();

    TZavSourcesLink m_link;
    QPointer<QObject> m_eventSender;
    bool m_loading = false;
    TModeList m_modeList;
    TRepMode m_mode = rmdPreview;
    QStringList m_modeNames;
    int m_printerIndex = -1;
    bool m_hasPrinter = false;
    bool m_newFileName = false;
    bool m_hotTrack = false;
    int m_deltaHeight = 0;
    int m_designedModeHeight = 88;
    int m_longStyleHeight = 0;
    int m_shortStyleHeight = 30;
    int m_savedPnl1Height = 0;
    int m_savedPnl2Height = 0;
    bool m_topPanelsVisible = true;

    QFrame *m_pnlLongStyle = nullptr;
    QFrame *m_pnl1 = nullptr;
    QFrame *m_pnl2 = nullptr;
    QFrame *m_pnl3 = nullptr;
    QToolButton *m_collapse = nullptr;
    QCheckBox *m_chkUseCurrentRecord = nullptr;
    QCheckBox *m_chkAutoPrint = nullptr;
    QGroupBox *m_grBxAutoPrint = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_label2 = nullptr;
    QSpinBox *m_copies = nullptr;
    QComboBox *m_printers = nullptr;
    QGroupBox *m_rgMode = nullptr;
    QButtonGroup *m_modeButtons = nullptr;
    QFrame *m_bevel = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLineEdit *m_eFldrSavingRep = nullptr;
    QToolButton *m_btnFldrSavingRep = nullptr;
    QToolButton *m_sbFldrSavingRep = nullptr;
    QCheckBox *m_chkSaveNewFile1 = nullptr;
    QLineEdit *m_eFldrSendRep = nullptr;
    QToolButton *m_btnFldrSendRep = nullptr;
    QToolButton *m_sbFldrSendRep = nullptr;
    QCheckBox *m_chkSaveNewFile2 = nullptr;
    QCheckBox *m_chkAddress = nullptr;
    QComboBox *m_emailList = nullptr;
    QLabel *m_label3 = nullptr;
    QToolButton *m_btnFldrEmail = nullptr;
    QToolButton *m_sbFldrEmail = nullptr;
    QFrame *m_pnlShortStyle = nullptr;
    QLabel *m_pnlSS1 = nullptr;
    QFrame *m_pnlSS2 = nullptr;
    QFrame *m_pnlSS3 = nullptr;
    QFrame *m_pnlSS4 = nullptr;
    TFlatCheckBox *m_flatAutoPrint = nullptr;
    TFlatCheckBox *m_flatCurrentRecord = nullptr;
    QToolButton *m_expand = nullptr;
    QMenu *m_menuSave = nullptr;
    QMenu *m_menuSend = nullptr;
    QMenu *m_menuEmail = nullptr;
};
