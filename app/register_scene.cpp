/*
 * Adds the main scene's model and camera types to the engine's component factory.
 */
#include "app/register_scene.h"

#include "app/scene_board_model.h"
#include "app/scene_cameras.h"
#include "app/scene_chip_model.h"
#include "app/scene_die_model.h"
#include "app/scene_markers.h"
#include "engine/core/scene.h"

namespace ludo {

void registerSceneComponents() {
    // The string is the name used in scene data, so a class can be renamed without touching the
    // scenes as long as its string stays the same.
    eng::ComponentFactory::add<BoardModel>("BoardModel");
    eng::ComponentFactory::add<ChipModel>("ChipModel");
    eng::ComponentFactory::add<DieModel>("DieModel");
    eng::ComponentFactory::add<MarkerModel>("MarkerModel");
    eng::ComponentFactory::add<BoardCameraFit>("BoardCameraFit");
    eng::ComponentFactory::add<DiceCloseUp>("DiceCloseUp");
}

}  // namespace ludo
