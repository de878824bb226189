// OpenEXR files hold premultiplied (associated) colour, as every compositor
// reads them: the host's straight frames are written so, and a file is read
// back straight. What the file holds is checked by OpenImageIO's own reading.
#include "common/scratch_folder.h"
#include "testhost/images/image_io.h"

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

const float kStraight[2][4] = {{1.0f, 0.5f, 0.25f, 0.502f}, {0.8f, 0.6f, 0.4f, 1.0f}};

qvh::Image straightImage()
{
    qvh::Image image(2, 1);
    for (int x = 0; x < 2; ++x)
        for (int c = 0; c < 4; ++c)
            image.pixel(x, 0)[c] = kStraight[x][c];
    return image;
}

// The file's RGBA as stored, with no alpha conversion.
std::vector<float> storedChannels(const std::string &path)
{
    auto in = OIIO::ImageInput::open(path);
    EXPECT_TRUE(in) << path;
    if (!in)
        return {};
    EXPECT_EQ(in->spec().nchannels, 4);
    std::vector<float> values(static_cast<std::size_t>(in->spec().image_pixels()) * 4);
    EXPECT_TRUE(in->read_image(0, 0, 0, 4, OIIO::TypeDesc::FLOAT, values.data()));
    return values;
}

TEST(ExrAlpha, WrittenPremultipliedAndReadBackStraight)
{
    ScratchFolder scratch("qv-exr");
    for (qvh::SampleType sample : {qvh::SampleType::Float, qvh::SampleType::Half}) {
        SCOPED_TRACE(sample == qvh::SampleType::Half ? "half" : "float");
        float tolerance = sample == qvh::SampleType::Half ? 2e-3f : 1e-6f;
        std::string path = scratch.file("a.exr");
        qvh::writeImage(path, straightImage(), sample);
        std::vector<float> stored = storedChannels(path);
        ASSERT_EQ(stored.size(), 8u);
        qvh::Image back = qvh::readImage(path);
        for (int x = 0; x < 2; ++x)
            for (int c = 0; c < 4; ++c) {
                float alpha = kStraight[x][3];
                EXPECT_NEAR(stored[x * 4 + c], c == 3 ? alpha : kStraight[x][c] * alpha, tolerance) << x << c;
                EXPECT_NEAR(back.pixel(x, 0)[c], kStraight[x][c], tolerance * 2) << x << c;
            }
    }
}

// A file another application wrote, premultiplied, gives the straight layer.
TEST(ExrAlpha, AnotherApplicationsFileIsReadStraight)
{
    ScratchFolder scratch("qv-exr");
    std::string path = scratch.file("other.exr");
    const float associated[8] = {0.25f, 0.125f, 0.0625f, 0.5f, 0.3f, 0.2f, 0.1f, 0.0f};
    auto out = OIIO::ImageOutput::create(path);
    ASSERT_TRUE(out);
    OIIO::ImageSpec spec(2, 1, 4, OIIO::TypeDesc::FLOAT);
    spec.alpha_channel = 3;
    ASSERT_TRUE(out->open(path, spec));
    ASSERT_TRUE(out->write_image(OIIO::TypeDesc::FLOAT, associated));
    ASSERT_TRUE(out->close());
    qvh::Image image = qvh::readImage(path);
    const float straight[8] = {0.5f, 0.25f, 0.125f, 0.5f, 0.3f, 0.2f, 0.1f, 0.0f};  /* alpha 0: as stored */
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(image.rgba[i], straight[i], 1e-6f) << i;
}

} // namespace
