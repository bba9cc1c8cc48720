#include "utilities/PercentBetweenValues.h"

float PercentBetweenValues::GetResult(float value) const {
    float v = value - _min;
    if (v < _min) {
        v = _min;
    } else if (v > _max) {
        v = _max;
    }
    return v / (_max - _min);
}
