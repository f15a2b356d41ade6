#pragma once

#include "zavcomponents_global.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

// A place on a form for a component that is not a control (a tray icon, a quick search, a
// reference to text sources). Qt Designer and form files hold only widgets, so the site is
// the widget a form holds; the component is made with it, owned by the form the site is on
// (as such a component expects its owner to be the form) and freed with the site.
// At run time the site stays hidden; in the form designer it shows the component's picture.
class ZAVCOMPONENTS_EXPORT TComponentSite : public QWidget
{
    Q_OBJECT
public:
    ~TComponentSite() override;

    QObject *component() const { return m_component; }

    bool designTime() const { return m_designTime; }
    void setDesignTime(bool value);

    QSize sizeHint() const override;

protected:
    explicit TComponentSite(QWidget *parent);

    // The owner a new component gets: the form the site is on, or the site itself when it
    // has no parent yet.
    QWidget *owner();
    // Called once by the constructor of a subclass with the component it made.
    void setComponent(QObject *component);

    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QObject> m_component;
    bool m_designTime = false;
};
