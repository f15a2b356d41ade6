#pragma once

// The small borderless wait window of long operations: an animation at the left, one
// or more lines of text at the right. It is not modal: the caller shows it, goes on
// with its work and deletes it when done; deleting it beeps, so the end of every wait
// is audible.

#include <QtWidgets/QWidget>

class QFrame;
class QLabel;
class QMovie;

class TGIFFrm : public QWidget
{
    Q_OBJECT
public:
    explicit TGIFFrm(QWidget *owner = nullptr);
    ~TGIFFrm() override;

    // Lines are split at carriage returns; the window widens to the widest line and
    // stays centred horizontally on the work area.
    void SetText(const QString &text);
    QString Text() const { return m_text; }

    QLabel *Label1() const { return m_label; }
    QLabel *Animator() const { return m_animator; }
    QMovie *Movie() const { return m_movie; }

protected:
    virtual void FormCreate();
    virtual void FormDestroy();

private:
    QFrame *m_panel1 = nullptr;
    QFrame *m_panel2 = nullptr;
    QLabel *m_animator = nullptr;
    QLabel *m_label = nullptr;
    QMovie *m_movie = nullptr;
    QString m_text;
};

// Creates and shows the window: centred with Top = -1, else with its top at Top; lets
// pending events run once when ProcessMessages. The caller deletes the window.
TGIFFrm *ShowGIFEx(const QString &text, int top, bool processMessages);
TGIFFrm *ShowGIF(const QString &text);
