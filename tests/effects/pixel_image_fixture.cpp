/*
 * Construction fills the host context and pushes it, and destruction pops through it. ImageOf
 * gives each image a fresh owned handle and the id 100 plus the handle count, so the first image
 * gets 101.
 */
#include "engine/foundation/host_context_stack.h"
#include "tests/effects/pixel_image.h"

namespace effects_test {

PixelHost::PixelHost() {
  m_context.Mode = zel::HostContextMode::FRAME;
  m_context.TimeContext = &m_time_context;
  m_context.ExposedParams = &m_params;
  zel::PushHostContext(&m_context);
}

PixelHost::~PixelHost() { zel::HostContextStack::PopThrough(&m_context); }

zel::Pointer<zel::Image> PixelHost::ImageOf(ImageImportableC& importable) {
  m_handles.push_back(std::make_unique<FileHandleC>());
  m_handles.back()->set_importable(&importable);
  zel::Pointer<zel::Image> image = new zel::Image();
  image->SetID(100 + static_cast<int32_t>(m_handles.size()));
  image->SetFileHandle(m_handles.back().get());
  // Found or added by name, so every image's file parameter shares one group.
  const int32_t group = m_params.FindOrAddNamedGroup("pixels");
  image->CreateFileParameter(&m_context, group);
  return image;
}

}  // namespace effects_test
