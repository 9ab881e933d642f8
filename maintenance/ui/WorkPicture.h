// The picture of a work layout on its panel, shared by the work monitor and the layout editor:
// loading it into the panel's image and the stretch rule (stretched over the whole panel, or
// at its own size centred, left = (panel width - width) / 2, top likewise, negative when the
// picture is larger than the panel).
#pragma once

#include <QString>
#include <array>

#include "maintenance/WorkLayout.h"

class QLabel;
class QWidget;
class TSpdl;

namespace workpicture {
// Loads the picture file into the image (sized to the picture, not yet placed); false when the
// file does not exist or is not a picture (the image is then empty).
bool Load(QLabel* image, const QString& path);
// Removes the picture.
void Clear(QLabel* image);
// Places the image on its panel by the stretch rule.
void Place(QLabel* image, const QWidget* panel, bool stretch);
// The picture's own size (0 x 0 without picture).
int PictureWidth(const QLabel* image);
int PictureHeight(const QLabel* image);
// The picture panel's black background.
void BlackPanel(QWidget* panel);
// Every used slot of the layout: its marker takes the slot's target and position and is shown
// in state 0 in the display type.
void PlaceMarkers(const std::array<TSpdl*, 32>& markers, const WorkLayout& layout, int displayType);
}  // namespace workpicture
