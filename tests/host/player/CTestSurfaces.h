#pragma once
#include <QImage>
#include <QWidget>

namespace PlayerTest {

// A cell surface that takes pictures through the slot OnPresentFrame(QImage) and counts them. Every
// call is checked to come on the GUI thread.
class CCountingSink : public QWidget
{
    Q_OBJECT
public:
    explicit CCountingSink(QWidget* pParent = nullptr);

    int Frames() const { return m_nFrames; }
    int Stops() const { return m_nStops; }
    int CallsOffGuiThread() const { return m_nOffGui; }
    const QImage& LastImage() const { return m_imgLast; }

public slots:
    void OnPresentFrame(const QImage& image);

private:
    int m_nFrames = 0;
    int m_nStops = 0;
    int m_nOffGui = 0;
    QImage m_imgLast;
};

} // namespace PlayerTest
