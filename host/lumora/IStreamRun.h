#pragma once

namespace Lumora {

// One stream of a preview object on a thread of its own (an MJPEG stream over HTTP, or H.264/H.265
// over RTSP), from the request to its end; a new run is made for every open and stream change.
class IStreamRun
{
public:
    virtual ~IStreamRun() = default;
    // Starts the run's thread; returns at once.
    virtual void Start() = 0;
    // Ends the stream and waits for the thread; from then on the run reports nothing. With bReportClose
    // the thread's last act is Event_CloseStreamResult. Called on the run's own thread it cannot wait.
    virtual void Close(bool bReportClose) = 0;
};

} // namespace Lumora
