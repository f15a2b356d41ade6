#include "uServiceCommandImages.h"

#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolBar>

#include <array>

namespace {

// One picture a command, in the order of TServiceCommand.
constexpr std::array<QStyle::StandardPixmap, 9> Pictures = {
    QStyle::SP_FileIcon,                  // Add
    QStyle::SP_FileDialogDetailedView,    // Edit
    QStyle::SP_TrashIcon,                 // Delete
    QStyle::SP_FileDialogInfoView,        // View
    QStyle::SP_MessageBoxInformation,     // Info
    QStyle::SP_DialogOpenButton,          // LoadParamFile
    QStyle::SP_DriveFDIcon,               // LoadSoftware
    QStyle::SP_FileDialogContentsView,    // Releases
    QStyle::SP_FileDialogListView,        // Legend
};
static_assert(Pictures.size() == size_t(TServiceCommand::Legend) + 1, "a picture for every command");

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

QIcon ServiceStateImage(bool On)
{
    return QApplication::style()->standardIcon(On ? QStyle::SP_DialogApplyButton : QStyle::SP_DialogCancelButton);
}
