#pragma once
// The host's size measure of a curve (GeExInterface::curveSize: the
// diagonal of its tight bounding box), with bounds that settle most
// questions asked of it without the measure itself, which on a spline takes
// an optimisation per coordinate. An answer from the bounds is always the
// answer the measure gives.
#include <zrbase/ZrGeCurve3d.h>

class CurveSize {
public:
    explicit CurveSize(const ZrGeCurve3d& curve);

    double lower() const { return m_lower; }
    double upper() const { return m_upper; }
    // The measure itself (remembered by the host for splines).
    double exact() const;

    // size * factor >= distance, the test of a point within a share of the
    // curve's size; decided by the bounds where they agree.
    bool covers(double distance, double factor) const;

private:
    const ZrGeCurve3d& m_curve;
    double m_lower = 0.0;
    double m_upper = 0.0;
};

// How closely a parameter curve must follow its edge: a hundred-thousandth
// of a unit for curves shorter than a hundredth, a thousandth of the size
// otherwise. It never falls as the size grows, so bounds of the size bound it.
double fitDistance(double size);
