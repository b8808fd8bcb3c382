// A folder's path on one line, as wide as its pane makes it and no wider: what does not fit is
// left out of the middle, so the drive and the folder's own name stay in sight. Sized by its
// text, a deep folder would widen its pane and push the other pane aside. The whole path is the
// tool tip.
#pragma once

#include <QLabel>

namespace transfer {

class ElidedPathLabel : public QLabel {
public:
    using QLabel::QLabel;

    void setPath(const QString &path);
    const QString &path() const { return m_path; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showElided();

    QString m_path;
};

} // namespace transfer
