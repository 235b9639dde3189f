/*
 * Defines the engine's clocks and puts them back to their starting values; reset repeats the
 * initial values, so a changed default has to be changed in both places.
 */
#include "engine/core/time.h"

namespace eng {

double Time::time = 0;
float Time::deltaTime = 0;
float Time::unscaledDeltaTime = 0;
double Time::realtimeSinceStartup = 0;
float Time::fixedDeltaTime = 0.02f;
double Time::fixedTime = 0;
float Time::timeScale = 1.0f;
long Time::frameCount = 0;
bool Time::inFixedStep = false;

void Time::reset() {
    time = 0;
    deltaTime = 0;
    unscaledDeltaTime = 0;
    realtimeSinceStartup = 0;
    fixedDeltaTime = 0.02f;
    fixedTime = 0;
    timeScale = 1.0f;
    frameCount = 0;
    inFixedStep = false;
}

}  // namespace eng
