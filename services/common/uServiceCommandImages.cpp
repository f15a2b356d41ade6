#include "uServiceCommandImages.h"

#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <array>

namespace {

// One picture a command, in the order of TServiceCommand.
constexpr std::array<QStyle::StandardPixmap, 18> Pictures = {
    QStyle::SP_FileIcon,                  // Add
    QStyle::SP_FileDialogDetailedView,    // Edit
    QStyle::SP_TrashIcon,                 // Delete
    QStyle::SP_FileDialogInfoView,        // View
    QStyle::SP_MessageBoxInformation,     // Info
    QStyle::SP_DialogOpenButton,          // LoadParamFile
    QStyle::SP_DriveFDIcon,               // LoadSoftware
    QStyle::SP_DriveCDIcon,               // Releases
    QStyle::SP_FileDialogListView,        // Legend
    QStyle::SP_FileLinkIcon,              // Copy
    QStyle::SP_DirOpenIcon,               // Body
    QStyle::SP_ComputerIcon,              // TerminalList
    QStyle::SP_FileDialogContentsView,    // Find
    QStyle::SP_DialogSaveButton,          // Export
    QStyle::SP_DriveHDIcon,               // Cache
    QStyle::SP_CommandLink,               // ChangeTemplate
    QStyle::SP_ArrowUp,                   // ChangeVersion
    QStyle::SP_DirIcon,                   // FileOperations
};
static_assert(Pictures.size() == size_t(TServiceCommand::FileOperations) + 1, "a picture for every command");

} // namespace

QIcon ServiceCommandImage(TServiceCommand Command)
{
    return QApplication::style()->standardIcon(Pictures[size_t(Command)]);
}

void SetServiceCommandImages(std::initializer_list<std::pair<QAction *, TServiceCommand>> Commands)
{
    for (const auto &[action, command] : Commands)
        action->setIcon(ServiceCommandImage(command));
}

void ShowBarPictures(QToolBar *Bar)
{
    Bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void AddBarDropDown(QToolBar *Bar, QAction *Lead, const QList<QAction *> &Commands)
{
    auto *menu = new QMenu(Bar);
    menu->addActions(Commands);
    if (auto *button = qobject_cast<QToolButton *>(Bar->widgetForAction(Lead))) {
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

QIcon ServiceStateImage(bool On)
{
    return QApplication::style()->standardIcon(On ? QStyle::SP_DialogApplyButton : QStyle::SP_DialogCancelButton);
}
