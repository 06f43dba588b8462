#pragma once
#include <QDateTime>
#include <QDialog>
#include <QString>

namespace Ui {
class CVideoShareDlg;
}

namespace Velmo {

// The client's "share video" dialog: shows a channel and a time span and offers a link to that video
// on the platform as text to copy (a read-only line and a copy button). The link never carries the
// session's token: whoever opens it logs in with their own account. One dialog per process, made on
// first use; GUI thread only.
class CVideoShareDlg : public QDialog
{
    Q_OBJECT
public:
    static CVideoShareDlg* Instance();

    // Shows (non-modal, raised) the channel strChannelId and the span [startTime, endTime]: both null
    // is the live video; an end left null is the present. nType and nSource are the caller's kinds of
    // share and are logged; strModuleName names the caller. 0, or -1 for an empty channel or an end
    // before the start (nothing is shown then).
    int ShowShareVideoInfoDlg(int nType, const QString& strChannelId, const QDateTime& startTime,
                              const QDateTime& endTime, const QString& strModuleName, int nSource);

    // What the dialog shows now.
    QString GetShareText() const;
    QString GetChannelText() const;
    QString GetTimeSpanText() const;

    // The link for a channel and span on the platform at strBaseUrl ("https://host:port"; empty: the
    // path alone): the live stream when both times are null, else the recordings of the span.
    static QString BuildShareLink(const QString& strBaseUrl, const QString& strChannelId, const QDateTime& startTime,
                                  const QDateTime& endTime);

public slots:
    void OnCopyClicked();

private:
    explicit CVideoShareDlg(QWidget* pParent = nullptr);
    ~CVideoShareDlg() override;

    Ui::CVideoShareDlg* m_pUi;
};

} // namespace Velmo
