/*
 * Builds the window's widgets from the outside in and hands back plain pointers to them. Each
 * widget gets its parent when it is made, so Qt's ownership deletes them together with the
 * splitter. A QSplitter takes its children as panes in order of creation, so this order decides
 * both the layout and the indexes used for the stretch factors.
 */
#include "bodypanels.h"

#include "bodylayout.h"
#include "inspector.h"
#include "uServiceFormTexts.h"
#include "uTranslationModule.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// Fills the tree fields of p and returns the panel, which has already become a pane of the
// splitter through its parent.
QWidget *makeTreePanel(QSplitter *splitter, BodyPanels &p)
{
    auto *panel = new QWidget(splitter);
    auto *box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    p.hideTree = new QToolButton(panel);
    p.hideTree->setObjectName(QStringLiteral("btnHideTree"));
    p.hideTree->setText(QStringLiteral("X"));
    p.hideTree->setAutoRaise(true);
    p.hideTree->setToolTip(TranslateEnText(QStringLiteral("Skryt' derevo")));
    box->addWidget(p.hideTree, 0, Qt::AlignRight);
    p.tree = new QTreeWidget(panel);
    p.tree->setObjectName(QStringLiteral("tvTree"));
    p.tree->setHeaderHidden(true);
    box->addWidget(p.tree, 1);
    return panel;
}

// Created with a splitter as parent, the label becomes its next pane, so the order of calls sets
// the order of the texts.
QLabel *textPanel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

BodyPanels BodyPanels::create(QWidget *parent, const QString &inspectorName, const QString &descName,
                              const QString &rulesName)
{
    BodyPanels p;
    p.splitter = new QSplitter(Qt::Horizontal, parent);
    p.treePanel = makeTreePanel(p.splitter, p);
    auto *right = new QWidget(p.splitter);
    auto *column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    // Has no layout, because the labels are placed with move() and a layout would override that.
    auto *header = new QWidget(right);
    header->setFixedHeight(20);
    p.nameHeader = new QLabel(TranslatedOrSame(QStringLiteral("Название параметра")), header);
    p.nameHeader->setObjectName(QStringLiteral("laHeader_Name"));
    p.nameHeader->move(4, 2);
    p.valueHeader = new QLabel(TranslatedOrSame(QStringLiteral("Значение параметра")), header);
    p.valueHeader->setObjectName(QStringLiteral("laHeader_Value"));
    // The x of 0 is provisional: followDivider() moves the label at once and keeps this y of 2.
    p.valueHeader->move(0, 2);
    column->addWidget(header);
    auto *texts = new QSplitter(Qt::Vertical, right);
    column->addWidget(texts, 1);
    p.inspector = new Inspector(texts);
    p.inspector->setObjectName(inspectorName);
    BodyLayout::followDivider(p.inspector, p.valueHeader);
    p.desc = textPanel(texts, descName);
    p.rules = textPanel(texts, rulesName);
    p.rules->setFont(QFont(QStringLiteral("Courier New")));
    // Pane 1, the right side, takes the extra width; below it, pane 0, the inspector, takes the
    // extra height.
    p.splitter->setStretchFactor(1, 1);
    texts->setStretchFactor(0, 1);
    // Comes after all panes exist, as keepPanels() visits only those already in the splitter.
    BodyLayout::keepPanels(p.splitter);
    BodyLayout::keepPanels(texts);
    // A hidden pane keeps its place and minimum size, so showing it later needs no more set-up.
    p.rules->hide();
    return p;
}
