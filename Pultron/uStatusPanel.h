#pragma once

#include <QtWidgets/QLabel>

// A panel of the main window's status bar: it asks for the width of its whole text, so
// that the panels never cover each other. A panel that may give way (the hints, the
// server, whose address can be a long path) shows as much as the bar leaves it, cut
// where its elide mode says, with the whole text as its tool tip.
class TStatusPanel : public QLabel
{
    Q_OBJECT
public:
    // Qt::ElideNone: the panel never gives way.
    explicit TStatusPanel(Qt::TextElideMode Elide, QWidget *parent = nullptr);

    void setFullText(const QString &Text);
    QString fullText() const { return m_fullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showFitting();
    int textWidth(const QString &Text) const;

    Qt::TextElideMode m_elide;
    QString m_fullText;
};
