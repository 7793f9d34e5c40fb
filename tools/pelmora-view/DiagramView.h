// The canvas of the viewer: paints a resolved diagram through the library's device context on
// a QPainter, zoomed, panned and scrolled as every view of the viewer is.
#pragma once

#include "Scene.h"
#include "ZoomPanView.h"

#include <QPixmap>

class DiagramView : public ZoomPanView {
    Q_OBJECT
public:
    explicit DiagramView(QWidget* pParent = nullptr);

    // The scene to show; nullptr shows nothing. The view keeps its zoom unless asked to fit.
    void SetScene(const pelmora::diagram::Scene* pScene, bool bFit);
    // Keeps what is shown as a picture and lets the scene go: the picture stays on screen (behind
    // a box, say) until the next SetScene, while the figures the scene points at are replaced.
    void Freeze();

protected:
    QSizeF PictureSize() const override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    const pelmora::diagram::Scene* m_pScene = nullptr;
    QPixmap m_frozen;
};
