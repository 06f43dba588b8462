/*
 * Encodes a fixed loop of painted scene frames once, on a thread of its own, through a GStreamer
 * pipeline built from a text description, and hands the encoded access units out by index. Encode
 * builds and starts the pipeline. PushFrames paints raw frames into appsrc, and WaitForRoom holds
 * it back while the queue is full. The appsink's new-sample signal reaches Store through
 * OnNewSample, which appends units under m_mutex. Unit reads the same vector under that mutex and
 * wraps indices once Encode has marked the clip complete. m_bStop is checked between steps so the
 * destructor's join returns early, and buffers and caps are released only after that join.
 */
#include "CSimEncodedClip.h"

#include "CSimVideoScene.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>

#include <chrono>
#include <cstring>
#include <iostream>

namespace PyrandelSim {

namespace {

// One frame lasts GST_SECOND / 25, which is 40 ms; it is used both as the time stamp step and as
// each frame's duration.
constexpr GstClockTime kFrameNs = GST_SECOND / CSimEncodedClip::kFps;
// How long the encoder may take to drain once the loop is pushed before it is given up.
constexpr GstClockTime kDrainNs = 60 * GST_SECOND;
// Pushing waits while appsrc holds more than three frames' bytes: for 1920x1080 BGRx that is 3 *
// 8294400 bytes.
constexpr guint64 kQueuedFrames = 3;
constexpr std::chrono::milliseconds kRoomCheck{5};

int BitrateKbps(QSize size)
{
    // The encoders' bitrate property is in kbit/s: 3000 for frames 1280 or more wide, 600 for
    // narrower ones.
    return size.width() >= 1280 ? 3000 : 600;
}

const char* CodecLabel(CSimDeviceCatalog::ECodec eCodec)
{
    return eCodec == CSimDeviceCatalog::ECodec::H265 ? "H.265" : "H.264";
}

// An error the pipeline posted, said on stderr; false when there is none.
bool TakeError(GstBus* pBus, const std::string& strWhat)
{
    // This does not block: it takes at most one error message already waiting on the bus.
    GstMessage* pMessage = gst_bus_pop_filtered(pBus, GST_MESSAGE_ERROR);
    if (!pMessage)
        return false;
    GError* pError = nullptr;
    gst_message_parse_error(pMessage, &pError, nullptr);
    std::cerr << "platform-sim: encoding " << strWhat << " failed: " << (pError ? pError->message : "unknown error")
              << std::endl;
    g_clear_error(&pError);
    gst_message_unref(pMessage);
    return true;
}

} // namespace

CSimEncodedClip::CSimEncodedClip(const std::string& strChannelCode, const QString& strChannelName, QSize size,
                                 CSimDeviceCatalog::ECodec eCodec)
    : m_strCode(strChannelCode)
    , m_strName(strChannelName)
    , m_size(size)
    , m_eCodec(eCodec)
{
    // The thread starts in the body, after every member has been initialised, because Encode reads
    // them at once.
    m_thread = std::thread([this] { Encode(); });
}

CSimEncodedClip::~CSimEncodedClip()
{
    // Setting the flag first makes the push, room and drain loops give up, so the join does not
    // wait for the whole loop to be encoded.
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
    // The units are released only after the join, because the pipeline's streaming thread may call
    // Store until Encode has set it to NULL.
    for (SUnit& unit : m_vecUnits)
        gst_buffer_unref(unit.m_pBuffer);
    if (m_pCaps)
        gst_caps_unref(m_pCaps);
}

std::string CSimEncodedClip::EncoderDescription(CSimDeviceCatalog::ECodec eCodec, QSize size)
{
    // For example, 1920x1080 gives "width=1920,height=1080".
    const std::string strSize = "width=" + std::to_string(size.width()) + ",height=" + std::to_string(size.height());
    const std::string strBitrate = std::to_string(BitrateKbps(size));
    // QImage::Format_RGB32 is BGRx in memory on this little-endian machine.
    std::string strLine = "appsrc name=src format=time caps=video/x-raw,format=BGRx," + strSize
                          + ",framerate=" + std::to_string(kFps) + "/1 ! videoconvert ! video/x-raw,format=I420 ! ";
    // ultrafast and zerolatency: no B-frames, no look-ahead, a baseline-like stream that starts at once.
    if (eCodec == CSimDeviceCatalog::ECodec::H265) {
        // A closed GOP makes every key frame an IDR, so the loop may start over at its first frame.
        strLine += "x265enc tune=zerolatency speed-preset=ultrafast key-int-max=" + std::to_string(kKeyFrames)
                   + " bitrate=" + strBitrate
                   + " option-string=open-gop=0 ! h265parse config-interval=-1 ! "
                     "video/x-h265,stream-format=byte-stream,alignment=au";
    } else {
        strLine += "x264enc tune=zerolatency speed-preset=ultrafast bframes=0 key-int-max=" + std::to_string(kKeyFrames)
                   + " bitrate=" + strBitrate
                   + " ! h264parse config-interval=-1 ! video/x-h264,stream-format=byte-stream,alignment=au";
    }
    // emit-signals is needed for the new-sample handler connected in Encode; sync=false lets the
    // sink take samples as fast as they are encoded instead of in real time.
    return strLine + " ! appsink name=sink sync=false emit-signals=true";
}

CSimEncodedClip::EUnit CSimEncodedClip::Unit(uint64_t nIndex, GstBuffer*& pBuffer, bool& bKey, GstCaps*& pCaps) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Failure wins over any units already stored.
    if (m_bFailed)
        return EUnit::Failed;
    // m_bComplete is set only with at least one unit, so the modulo never divides by zero; with
    // 250 units, index 260 gives unit 10.
    if (m_bComplete)
        nIndex %= m_vecUnits.size();
    if (nIndex >= m_vecUnits.size())
        return EUnit::NotYet;
    pBuffer = gst_buffer_ref(m_vecUnits[nIndex].m_pBuffer);
    bKey = m_vecUnits[nIndex].m_bKey;
    // m_pCaps is set together with the first stored unit, so it is non-null here.
    pCaps = gst_caps_ref(m_pCaps);
    return EUnit::Ready;
}

GstFlowReturn CSimEncodedClip::OnNewSample(GstElement* pSink, gpointer pSelf)
{
    GstSample* pSample = gst_app_sink_pull_sample(GST_APP_SINK(pSink));
    if (!pSample)
        return GST_FLOW_EOS;
    // Store takes its own references, so the sample can be released right after.
    static_cast<CSimEncodedClip*>(pSelf)->Store(pSample);
    gst_sample_unref(pSample);
    return GST_FLOW_OK;
}

void CSimEncodedClip::Store(GstSample* pSample)
{
    GstBuffer* pBuffer = gst_sample_get_buffer(pSample);
    GstCaps* pCaps = gst_sample_get_caps(pSample);
    if (!pBuffer || !pCaps)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A buffer without the DELTA_UNIT flag is a key frame.
    const bool bKey = !GST_BUFFER_FLAG_IS_SET(pBuffer, GST_BUFFER_FLAG_DELTA_UNIT);
    // The loop has to start with a key frame; anything before one could not be decoded.
    if (m_vecUnits.empty() && !bKey)
        return;
    m_vecUnits.push_back(SUnit{gst_buffer_ref(pBuffer), bKey});
    // The caps of the first stored unit serve for the whole clip.
    if (!m_pCaps)
        m_pCaps = gst_caps_ref(pCaps);
}

bool CSimEncodedClip::WaitForRoom(GstElement* pSource, GstBus* pBus, gsize nFrameBytes) const
{
    // A few frames queued keep the encoder busy; a blocking push could hang on a pipeline that failed.
    while (gst_app_src_get_current_level_bytes(GST_APP_SRC(pSource)) > kQueuedFrames * nFrameBytes) {
        // The pipeline's state is checked every 5 ms while the queue stays full.
        if (m_bStop || TakeError(pBus, m_strCode))
            return false;
        std::this_thread::sleep_for(kRoomCheck);
    }
    return true;
}

bool CSimEncodedClip::PushFrames(GstElement* pSource)
{
    CSimVideoScene scene(m_strCode, m_strName, m_size);
    const QString strStamp =
        QStringLiteral("%1 %2x%3").arg(CodecLabel(m_eCodec)).arg(m_size.width()).arg(m_size.height());
    // Frame i shows the wall-clock time at start plus i * 40 ms; for example, i = 25 shows one
    // second later.
    const int64_t nBaseMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
    GstBus* pBus = gst_element_get_bus(pSource);
    bool bOk = pBus != nullptr;
    for (int i = 0; i < kLoopFrames && bOk && !m_bStop; ++i) {
        const QImage& image = scene.Paint(nBaseMs + i * 1000 / kFps, strStamp);
        const gsize nBytes = static_cast<gsize>(image.sizeInBytes());
        // The image's bytes are copied into a new buffer, because the next Paint may draw into the
        // same image.
        GstBuffer* pBuffer = gst_buffer_new_allocate(nullptr, nBytes, nullptr);
        gst_buffer_fill(pBuffer, 0, image.constBits(), nBytes);
        // Time stamps run from 0 to 249 * 40 ms, which is 9.96 s.
        GST_BUFFER_PTS(pBuffer) = static_cast<GstClockTime>(i) * kFrameNs;
        GST_BUFFER_DURATION(pBuffer) = kFrameNs;
        bOk = WaitForRoom(pSource, pBus, nBytes)
              && gst_app_src_push_buffer(GST_APP_SRC(pSource), pBuffer) == GST_FLOW_OK;
    }
    if (pBus)
        gst_object_unref(pBus);
    // A stopped clip counts as a failed push.
    return bOk && !m_bStop;
}

void CSimEncodedClip::Encode()
{
    const std::string strWhat = std::string(CodecLabel(m_eCodec)) + " " + std::to_string(m_size.width()) + "x"
                                + std::to_string(m_size.height()) + " of " + m_strCode;
    GError* pError = nullptr;
    // gst_parse_launch may return a pipeline and an error at the same time; both cases count as
    // failure.
    GstElement* pPipeline = gst_parse_launch(EncoderDescription(m_eCodec, m_size).c_str(), &pError);
    if (!pPipeline || pError) {
        std::cerr << "platform-sim: cannot set up the encoder for " << strWhat << ": "
                  << (pError ? pError->message : "unknown error") << std::endl;
        g_clear_error(&pError);
        if (pPipeline)
            gst_object_unref(pPipeline);
        std::lock_guard<std::mutex> lock(m_mutex);
        // The flag is set under the mutex so Unit reports Failed.
        m_bFailed = true;
        return;
    }
    GstElement* pSource = gst_bin_get_by_name(GST_BIN(pPipeline), "src");
    GstElement* pSink = gst_bin_get_by_name(GST_BIN(pPipeline), "sink");
    // this is passed as the signal's user data; it stays valid because the pipeline is set to NULL
    // before Encode returns.
    g_signal_connect(pSink, "new-sample", G_CALLBACK(&CSimEncodedClip::OnNewSample), this);
    GstBus* pBus = gst_element_get_bus(pPipeline);
    bool bOk = gst_element_set_state(pPipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    if (bOk) {
        // The encoder thread of the pipeline feeds on what is pushed here; an error there ends the push.
        bOk = PushFrames(pSource) && !TakeError(pBus, strWhat);
        // End of stream makes the encoder flush the frames it still holds and post EOS on the bus.
        gst_app_src_end_of_stream(GST_APP_SRC(pSource));
    }
    // Waits for the encoder to drain, looking now and then whether the clip is still wanted.
    for (GstClockTime nWaited = 0; bOk && !m_bStop; nWaited += GST_SECOND / 10) {
        // Waits in steps of 100 ms, so a stop takes effect within one step; 600 steps reach
        // kDrainNs.
        GstMessage* pMessage = gst_bus_timed_pop_filtered(
            pBus, GST_SECOND / 10, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        if (pMessage) {
            bOk = GST_MESSAGE_TYPE(pMessage) == GST_MESSAGE_EOS;
            if (!bOk)
                gst_bus_post(pBus, pMessage); // for TakeError below to tell
            else
                gst_message_unref(pMessage);
            break;
        }
        // Once 60 s have passed without EOS, the drain is given up and counts as failure.
        bOk = nWaited < kDrainNs;
    }
    if (!bOk)
        TakeError(pBus, strWhat);
    // Setting the pipeline to NULL before unreffing it stops its streaming threads, so no further
    // new-sample calls reach this object.
    gst_element_set_state(pPipeline, GST_STATE_NULL);
    gst_object_unref(pBus);
    gst_object_unref(pSource);
    gst_object_unref(pSink);
    gst_object_unref(pPipeline);

    std::lock_guard<std::mutex> lock(m_mutex);
    // While the destructor runs, the flags are left as they are.
    if (m_bStop)
        return;
    // A clip is complete only with at least one unit, which is what lets Unit wrap indices.
    m_bComplete = bOk && !m_vecUnits.empty();
    m_bFailed = !m_bComplete;
    if (m_bFailed)
        std::cerr << "platform-sim: no video for " << strWhat << std::endl;
}

} // namespace PyrandelSim
