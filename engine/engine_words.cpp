/*
 * Holds the single definition of the engine's shared global blocks.
 */
#include "engine/engine_words.h"

namespace engine {

EngineWords Eng;
EngineFlagWords EngineFlags;
SharedTexts Shared;

}  // namespace engine
