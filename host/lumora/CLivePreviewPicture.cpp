// The live player's play mode and picture colour.
#include "kvl/HostLog.h"
#include "lumora/CLivePreview.h"
#include "lumora/CPreviewStatus.h"

namespace Lumora {

namespace {

// Largest buffer, in milliseconds, that a buffered play mode accepts.
constexpr int kMaxBufferMs = 5000;

} // namespace

bool CLivePreview::SetPlayStreamMode(int nMode, int nValue)
{
    // Mode 0 is real time and ignores nValue. Modes 1 to 3 need a buffer of 1 to 5000 ms. For
    // example, (2, 300) gives a 300 ms buffer, (0, 9999) gives none, and (1, 0) is refused.
    if (nMode < 0 || nMode > 3 || (nMode != 0 && (nValue < 1 || nValue > kMaxBufferMs))) {
        HOST_LOG_ERROR("preview %d: play mode %d with value %d refused", m_nObjectHandle.load(), nMode, nValue);
        return false;
    }
    // The buffer is set before the mode is published. The stream thread reads nPlayMode to decide
    // whether to skip pictures.
    m_pStatus->pacing.SetBuffer(nMode == 0 ? 0 : nValue);
    m_pStatus->nPlayMode = nMode;
    HOST_LOG_INFO("preview %d: play mode %d (buffer %d ms)", m_nObjectHandle.load(), nMode, nMode == 0 ? 0 : nValue);
    return true;
}

int CLivePreview::GetPlayStreamMode() const
{
    return m_pStatus->nPlayMode.load();
}

bool CLivePreview::SetVideoColor(int nBrightness, int nContrast, int nSaturation, int nHue)
{
    PictureColor_t color;
    color.nBrightness = nBrightness;
    color.nContrast = nContrast;
    color.nSaturation = nSaturation;
    color.nHue = nHue;
    // The colour is stored only when PictureColor_t accepts all four values; otherwise the
    // previous colour stays.
    if (!color.IsValid())
        return false;
    m_pStatus->SetColor(color);
    return true;
}

void CLivePreview::GetVideoColor(int& nBrightness, int& nContrast, int& nSaturation, int& nHue) const
{
    const PictureColor_t color = m_pStatus->Color();
    nBrightness = color.nBrightness;
    nContrast = color.nContrast;
    nSaturation = color.nSaturation;
    nHue = color.nHue;
}

} // namespace Lumora
