// Queries: the event query, timestamps around a draw inside a disjoint query,
// what GetData says before the data exists or for a wrong size, and a device
// without timer queries.

#include "tests/gpu/device/device_fixture.h"

#include "gpu/event_wait.h"
#include "gpu/gl/device.h"
#include "gpu/gl/query.h"
#include "gpu/testing/recording_device.h"

#include <chrono>

namespace {

D3D10_QUERY_DESC queryDesc(UINT kind) { return {kind, 0}; }

// Polls until the data is there or a deadline passes (a loaded machine may
// take long to run the work; the query's job is to say when it has).
template <class Data>
HRESULT pollData(ID3D10Query* query, Data* data, UINT flags = 0) {
    HRESULT hr = S_FALSE;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (hr == S_FALSE && std::chrono::steady_clock::now() < deadline) hr = query->GetData(data, sizeof *data, flags);
    return hr;
}

// A pixel shader slow enough that its draw is still running when the CPU
// asks right after issuing it.
const char* const slowShader = R"(
float4 main(float4 p : SV_Position) : SV_Target {
    float v = p.x * 0.001;
    for (int i = 0; i < 2000; ++i) v = frac(v * 1.37 + 0.11);
    return float4(v, 0, 0, 1);
}
)";

}  // namespace

class QueryTest : public DeviceTest {
protected:
    ID3D10Query* query(UINT kind) {
        D3D10_QUERY_DESC d = queryDesc(kind);
        ID3D10Query* q = nullptr;
        EXPECT_EQ(device->CreateQuery(&d, &q), S_OK) << "kind " << kind;
        if (q) owned.push_back(q);
        return q;
    }
    // Issues a draw of the slow shader over a size x size target.
    void slowDraw(UINT size) {
        bindTarget(targetView(texture2D(size, size, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_RENDER_TARGET)), size, size);
        drawFullTarget(pixelShader(slowShader));
    }
};

TEST_F(QueryTest, EventQueryCompletes) {
    ID3D10Query* event = query(D3D10_QUERY_EVENT);
    ASSERT_NE(event, nullptr);
    BOOL done = FALSE;
    EXPECT_TRUE(FAILED(event->GetData(&done, sizeof done, 0))) << "never ended";
    ID3D10Texture2D* t = texture2D(64, 64, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_RENDER_TARGET);
    const FLOAT white[4] = {1, 1, 1, 1};
    device->ClearRenderTargetView(targetView(t), white);
    event->End();
    EXPECT_EQ(event->GetDataSize(), sizeof(BOOL));
    EXPECT_EQ(pollData(event, &done), S_OK);
    EXPECT_EQ(done, TRUE);
}

// The one wait for the device (gpu/event_wait.h): done once the work is,
// S_FALSE when its limit passes first. (Its end on a failing query is the
// renderer's finish test on a lost device.)
TEST_F(QueryTest, WaitForDeviceEndsOnDoneOnItsLimitOrOnAFailure) {
    ID3D10Query* event = query(D3D10_QUERY_EVENT);
    ASSERT_NE(event, nullptr);
    slowDraw(1024);
    EXPECT_EQ(waitForDevice(device, event, std::chrono::milliseconds(1)), S_FALSE) << "the draw outlasts a millisecond";
    EXPECT_EQ(waitForDevice(device, event), S_OK);
}

TEST_F(QueryTest, TimestampsAroundADrawIncreaseInsideADisjointQuery) {
    ID3D10Query* disjoint = query(D3D10_QUERY_TIMESTAMP_DISJOINT);
    ID3D10Query* before = query(D3D10_QUERY_TIMESTAMP);
    ID3D10Query* after = query(D3D10_QUERY_TIMESTAMP);
    ASSERT_TRUE(disjoint && before && after);
    EXPECT_EQ(disjoint->GetDataSize(), sizeof(D3D10_QUERY_DATA_TIMESTAMP_DISJOINT));
    EXPECT_EQ(before->GetDataSize(), sizeof(UINT64));
    D3D10_QUERY_DESC d = {};
    after->GetDesc(&d);
    EXPECT_EQ(d.Query, UINT(D3D10_QUERY_TIMESTAMP));

    const auto wallStart = std::chrono::steady_clock::now();
    disjoint->Begin();
    before->End();
    slowDraw(256);
    after->End();
    disjoint->End();

    D3D10_QUERY_DATA_TIMESTAMP_DISJOINT clock = {};
    UINT64 start = 0, end = 0;
    ASSERT_EQ(pollData(disjoint, &clock), S_OK);
    ASSERT_EQ(pollData(before, &start), S_OK);
    ASSERT_EQ(pollData(after, &end), S_OK);
    const auto wallNanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - wallStart).count();
    EXPECT_EQ(clock.Frequency, 1000000000u);
    EXPECT_EQ(clock.Disjoint, FALSE);
    EXPECT_GT(end, start) << "the draw between the two took no time";
    // The draw ran inside the wall-clock span around it: a clock counting
    // finer than the frequency says would exceed it.
    EXPECT_LE(end - start, UINT64(wallNanoseconds));

    // The data stays readable, the same, once it is there.
    UINT64 again = 0;
    EXPECT_EQ(after->GetData(&again, sizeof again, D3D10_ASYNC_GETDATA_DONOTFLUSH), S_OK);
    EXPECT_EQ(again, end);

    // A timestamp issued again replaces the old one with a later time.
    before->End();
    UINT64 later = 0;
    ASSERT_EQ(pollData(before, &later), S_OK);
    EXPECT_GE(later, end);
}

// S_FALSE while the work is running, polled with and without flushing;
// polling with a null data pointer tells readiness only.
TEST_F(QueryTest, NotReadyWhileTheWorkRuns) {
    struct Case {
        UINT kind;
        UINT flags;
    } cases[] = {
        {D3D10_QUERY_TIMESTAMP, 0},
        {D3D10_QUERY_TIMESTAMP, D3D10_ASYNC_GETDATA_DONOTFLUSH},
        {D3D10_QUERY_TIMESTAMP_DISJOINT, 0},
        {D3D10_QUERY_TIMESTAMP_DISJOINT, D3D10_ASYNC_GETDATA_DONOTFLUSH},
    };
    for (const Case& c : cases) {
        ID3D10Query* q = query(c.kind);
        ASSERT_NE(q, nullptr);
        q->Begin();  // a timestamp query ignores it
        slowDraw(1024);
        q->End();
        EXPECT_EQ(q->GetData(nullptr, 0, c.flags), S_FALSE) << "kind " << c.kind << ", flags " << c.flags;
        // A flushing poll always ends.
        HRESULT hr = S_FALSE;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (hr == S_FALSE && std::chrono::steady_clock::now() < deadline) hr = q->GetData(nullptr, 0, 0);
        EXPECT_EQ(hr, S_OK) << "kind " << c.kind;
    }
}

// Data that does not exist yet, or a buffer of the wrong size, is refused
// without waiting and without writing.
TEST_F(QueryTest, GetDataBeforeEndAndWrongSizesAreRefused) {
    ID3D10Query* timestamp = query(D3D10_QUERY_TIMESTAMP);
    ID3D10Query* disjoint = query(D3D10_QUERY_TIMESTAMP_DISJOINT);
    ID3D10Query* event = query(D3D10_QUERY_EVENT);
    ASSERT_TRUE(timestamp && disjoint && event);
    unsigned char buffer[32];
    EXPECT_EQ(timestamp->GetData(buffer, sizeof(UINT64), 0), DXGI_ERROR_INVALID_CALL) << "timestamp never ended";
    EXPECT_EQ(disjoint->GetData(buffer, sizeof(D3D10_QUERY_DATA_TIMESTAMP_DISJOINT), 0), DXGI_ERROR_INVALID_CALL)
        << "disjoint never begun";
    disjoint->End();  // without Begin: ignored
    EXPECT_EQ(disjoint->GetData(nullptr, 0, 0), DXGI_ERROR_INVALID_CALL) << "disjoint ended without Begin";
    disjoint->Begin();
    EXPECT_EQ(disjoint->GetData(nullptr, 0, 0), DXGI_ERROR_INVALID_CALL) << "disjoint begun, not ended";

    timestamp->End();
    disjoint->End();
    event->End();
    struct Case {
        ID3D10Query* query;
        UINT size;
    } wrong[] = {
        {timestamp, 4},
        {timestamp, sizeof(D3D10_QUERY_DATA_TIMESTAMP_DISJOINT)},
        {disjoint, sizeof(UINT64)},
        {disjoint, 12},
        {event, sizeof(UINT64)},
    };
    for (const Case& c : wrong) {
        std::memset(buffer, 0xab, sizeof buffer);
        EXPECT_EQ(c.query->GetData(buffer, c.size, 0), E_INVALIDARG) << "size " << c.size;
        EXPECT_EQ(buffer[0], 0xab) << "size " << c.size;
    }
    UINT64 time = 0;
    D3D10_QUERY_DATA_TIMESTAMP_DISJOINT clock = {};
    EXPECT_EQ(pollData(timestamp, &time), S_OK) << "the right size still works";
    EXPECT_EQ(pollData(disjoint, &clock), S_OK);

    // Begun again, the old result is gone until the next End.
    disjoint->Begin();
    EXPECT_EQ(disjoint->GetData(&clock, sizeof clock, 0), DXGI_ERROR_INVALID_CALL);
    disjoint->End();
    EXPECT_EQ(pollData(disjoint, &clock), S_OK);
}

// Where OpenGL gives the timestamp no counter bits, a timestamp query cannot
// be made (so that nothing shows a time that means nothing), and a disjoint
// query says its timestamps may not be compared.
TEST_F(QueryTest, WithoutTimerQueriesTimestampsAreRefusedAndDisjointIsSet) {
    GLDevice* glDevice = static_cast<GLDevice*>(device);
    EXPECT_TRUE(glDevice->timerQueriesSupported()) << "llvmpipe has a 64-bit timestamp";
    const D3D10_QUERY_DESC timestampDesc = queryDesc(D3D10_QUERY_TIMESTAMP);
    const D3D10_QUERY_DESC disjointDesc = queryDesc(D3D10_QUERY_TIMESTAMP_DISJOINT);
    ID3D10Query* refused = nullptr;
    HRESULT hr = S_OK;
    std::string said = checkingModeOutput([&] { hr = createGLQuery(glDevice, &timestampDesc, &refused, false); });
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(refused, nullptr);
    EXPECT_NE(said.find("CreateQuery: the device has no timer queries"), std::string::npos) << said;

    ID3D10Query* disjoint = nullptr;
    ASSERT_EQ(createGLQuery(glDevice, &disjointDesc, &disjoint, false), S_OK);
    owned.push_back(disjoint);
    disjoint->Begin();
    disjoint->End();
    D3D10_QUERY_DATA_TIMESTAMP_DISJOINT clock = {0, FALSE};
    ASSERT_EQ(pollData(disjoint, &clock), S_OK);
    EXPECT_EQ(clock.Disjoint, TRUE);
    EXPECT_EQ(clock.Frequency, 1000000000u);
}

// The recording device stands in for such a device in the tests of callers.
TEST_F(QueryTest, RecordingDeviceCanRefuseTimestamps) {
    RecordingDevice* recording = new RecordingDevice(device);
    recording->refuseTimestampQueries();
    const D3D10_QUERY_DESC timestampDesc = queryDesc(D3D10_QUERY_TIMESTAMP);
    const D3D10_QUERY_DESC disjointDesc = queryDesc(D3D10_QUERY_TIMESTAMP_DISJOINT);
    ID3D10Query* refused = reinterpret_cast<ID3D10Query*>(this);  // must be cleared
    EXPECT_TRUE(FAILED(recording->CreateQuery(&timestampDesc, &refused)));
    EXPECT_EQ(refused, nullptr);
    ID3D10Query* disjoint = nullptr;
    EXPECT_EQ(recording->CreateQuery(&disjointDesc, &disjoint), S_OK);
    if (disjoint) owned.push_back(disjoint);
    EXPECT_EQ(recording->count(CALL_CREATE_QUERY), 2);
    recording->Release();
}
