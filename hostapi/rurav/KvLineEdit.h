#pragma once
#include <QLineEdit>

namespace RuRAV {

// QLineEdit in the client's look, with an error state that draws a red frame.
class KvLineEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(bool errorState READ errorState WRITE setErrorState)
public:
    explicit KvLineEdit(QWidget* pParent = nullptr);
    ~KvLineEdit() override;

    void setErrorState(bool bError);
    bool errorState() const;

private:
    bool m_bErrorState = false;
};

} // namespace RuRAV
