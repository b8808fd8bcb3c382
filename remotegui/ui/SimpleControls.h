// The progress bar (CWMProgress), the label (CWMStatic) and the separator line (CWMSeparator).
// None raises an event of its own; labels and separators pass the right button on.
#pragma once

#include <QLabel>
#include <QProgressBar>

#include "remotegui/PropertyNames.h"
#include "remotegui/ui/HostControl.h"

namespace terminal {
class CWMObj;
}

namespace remotegui::ui {

class CWMProgress : public QProgressBar, public HostControl {
public:
    explicit CWMProgress(QWidget *parent);
    void SetOwnerObj(terminal::CWMObj *owner);

    QWidget *widget() override { return this; }
    terminal::WindowKind controlKind() const override { return terminal::WindowKind::Other; }
    std::optional<int32_t> setProgressProperty(int property, int32_t value) override;
    std::optional<int32_t> progressProperty(int property) const override;

private:
    terminal::CWMObj *m_owner = nullptr;
};

class CWMStatic : public QLabel, public HostControl {
public:
    explicit CWMStatic(QWidget *parent);
    void SetOwnerObj(terminal::CWMObj *owner) { m_owner = owner; }

    QWidget *widget() override { return this; }
    terminal::WindowKind controlKind() const override { return terminal::WindowKind::Static; }
    // The host's caption, '&' marking the accelerator character; shown underlined.
    QString controlText() const override { return m_caption; }
    void setControlText(const QString &t) override;
    bool setTextColor(const QColor &c) override;
    bool setBackColor(const QColor &c) override;
    // 0 left, 1 centre, 2 right.
    std::optional<int> alignment() const override;
    bool setAlignment(int index) override;

protected:
    void mousePressEvent(QMouseEvent *e) override;

private:
    terminal::CWMObj *m_owner = nullptr;
    QString m_caption;
};

class CWMSeparator : public QWidget, public HostControl {
public:
    explicit CWMSeparator(QWidget *parent);
    void SetOwnerObj(terminal::CWMObj *owner) { m_owner = owner; }

    QWidget *widget() override { return this; }
    terminal::WindowKind controlKind() const override { return terminal::WindowKind::Static; }
    // A separator shows no text.
    void setControlText(const QString &) override {}
    bool setTextColor(const QColor &) override { return true; }
    bool setBackColor(const QColor &) override { return true; }

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    terminal::CWMObj *m_owner = nullptr;
};

} // namespace remotegui::ui
