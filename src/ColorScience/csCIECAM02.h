#pragma once
// The CIECAM02 colour appearance model (CIE 159:2004) between tristimulus values and lightness
// J, chroma C and hue angle h (degrees). X, Y, Z are on the scale of the white (a perfect white
// has Y = Yw; the colour-science context uses 0 .. 100).

class csCIECAM02
{
public:
    enum LuminanceSurround { Dark = 0, Dim = 1, Average = 2 };

    csCIECAM02();

    // The inverse matrices are constants; kept for callers that establish them explicitly.
    static void initInverses();

    void setAdaptingLuminance(double LA);
    void setWhite(double X, double Y, double Z);
    void setRelativeLuminanceBackground(double Yb);
    void setRelativeLuminanceSurround(LuminanceSurround surround);
    // A continuous surround from 0 (dark) over 1 (dim) to 2 (average).
    void setRelativeLuminanceSurround(double s);
    // Fixes the degree of adaptation (limited to 0 .. 1) and recomputes the white's responses
    // with it, so the white keeps J = 100. Other setters derive D from LA and F again.
    void setDiscountingIlluminant(double d);
    void calculateDerived();

    void XYZ2RGBaprime(float X, float Y, float Z, float& Ra, float& Ga, float& Ba) const;
    void RGBaprime2XYZ(float Ra, float Ga, float Ba, float& X, float& Y, float& Z) const;
    void xyz2jch(float X, float Y, float Z, float& J, float& C, float& h) const;
    void jch2xyz(float J, float C, float h, float& X, float& Y, float& Z) const;

    double adaptingLuminance() const { return LA_; }
    double whiteX() const { return Xw_; }
    double whiteY() const { return Yw_; }
    double whiteZ() const { return Zw_; }
    double backgroundLuminance() const { return Yb_; }
    double surround() const { return surround_; }
    double c() const { return c_; }
    double Nc() const { return Nc_; }
    double F() const { return F_; }
    double D() const { return D_; }
    double Aw() const { return Aw_; }
    double FL() const { return FL_; }
    double n() const { return n_; }
    double Nbb() const { return Nbb_; }
    double Ncb() const { return Ncb_; }
    double z() const { return z_; }

private:
    void derive(bool keepD);

    double LA_ = 100.0;
    // Until the first setWhite the model assumes the D50 white of the system's default context.
    double Xw_ = 96.422, Yw_ = 100.0, Zw_ = 82.521;
    double Yb_ = 20.0;
    double surround_ = 2.0;
    double c_ = 0.69;
    double Nc_ = 1.0;
    double F_ = 1.0;
    double D_ = 0.0;
    float Rw_ = 0.0f, Gw_ = 0.0f, Bw_ = 0.0f;
    double Aw_ = 0.0;
    double FL_ = 0.0;
    double n_ = 0.0;
    double Nbb_ = 0.0, Ncb_ = 0.0;
    double z_ = 0.0;
};
