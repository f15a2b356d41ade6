/*
 * Declares the dialog that ShowAbout runs, with its controls as public pointers and its language
 * and message choice as static members shared by all instances. ShowAbout writes the two statics,
 * constructs the dialog, assigns DataFolder, calls LoadAboutSettings and then executes it. The
 * caller's DataFolder is therefore not available while the constructor runs, and work that depends
 * on it belongs in LoadAboutSettings or later.
 */
#pragma once

#include <QtWidgets/QDialog>

#include <memory>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMovie;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TVerList;

// The about box: the products installed beside the host with their versions and
// release dates, the per-product automatic local update, an optional animation and the
// contact panel. Texts follow the language the caller gives (see AboutTexts).
class TAbout : public QDialog
{
    Q_OBJECT
public:
    // The module state the exports set before the window is created.
    static int LangId;
    // When true, the warning about a missing Data folder uses the loaded texts; when false, it
    // uses the Russian source texts, whatever LangId is.
    static bool OwnMessages;

    static constexpr int ClientWidth = 680;
    static constexpr int ClientHeight = 374;
    static constexpr int UpdatePanelHeight = 108;
    static constexpr int ContactPanelHeight = 97;

    explicit TAbout(QWidget *parent = nullptr);
    // Defined out of line because TVerList is only forward-declared here: the unique_ptr can
    // delete it only where the full type is known.
    ~TAbout() override;

    void LoadAboutSettings();
    void LoadTexts();
    void ShowProductUpdates(const QString &ProductName);

    QString CurrentProduct;
    QString DataFolder;
    // Owned by the dialog. Replacing the list also ends its connection to the tree, since the
    // destructor of TVerList disconnects it.
    std::unique_ptr<TVerList> Versions;

    QFrame *Pan_1 = nullptr;
    QFrame *Pan_3 = nullptr;
    QLabel *Animate1 = nullptr;
    QFrame *pProducts = nullptr;
    QLabel *stInstallProducts = nullptr;
    QTreeWidget *ListView1 = nullptr;
    QFrame *Pan_2 = nullptr;
    QLabel *StaticText2 = nullptr;
    QGroupBox *gbIternetUpdate = nullptr;
    QLabel *lbUpdate = nullptr;
    QGroupBox *gbLocalUpdate = nullptr;
    QCheckBox *ChBox_LocAutoUpdate = nullptr;
    QLabel *LabEd_DirLocAutoUpdateLabel = nullptr;
    QLineEdit *LabEd_DirLocAutoUpdate = nullptr;
    QToolButton *btnLocUpdateDir = nullptr;
    QFrame *Pan_4 = nullptr;
    QLabel *lblAddress = nullptr;
    QLabel *lblPhoneStr = nullptr;
    QLabel *lblPhone1 = nullptr;
    QLabel *lblPhone2 = nullptr;
    QLabel *lblSite = nullptr;
    QLabel *lblSupport = nullptr;
    QLabel *lblPhoneStr1 = nullptr;
    QLabel *lblSupportPhone = nullptr;
    QLabel *lblMailCaption = nullptr;
    QLabel *lblMail = nullptr;
    QFrame *Panel1 = nullptr;
    QPushButton *btClose = nullptr;

    void ListView1SelectItem(QTreeWidgetItem *item);
    void ChBox_LocAutoUpdateClick();
    void btnLocUpdateDirClick();
    void LabEd_DirLocAutoUpdateChange();
    void lblSiteClick(QLabel *label);
    void lblMailClick();
    void lblSiteMouseEnter(QLabel *label);
    void lblSiteMouseLeave(QLabel *label);

protected:
    // Returning true stops the event from reaching the watched object.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    QFrame *createProducts();
    QFrame *createUpdatePanel();
    QFrame *createContactPanel();
    QFrame *createButtonPanel();
    QLabel *createLink(QWidget *parent);
    void FormCreate();
    void applyTexts();
    void shrinkBy(int height);

    QMovie *m_movie = nullptr;
};
