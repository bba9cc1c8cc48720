#pragma once

// Two-dimensional gradient noise with values between 0 and 1, smooth and repeatable: the same point
// always gives the same value. Integer points give 0.5.
float PerlinNoise(float x, float y);
