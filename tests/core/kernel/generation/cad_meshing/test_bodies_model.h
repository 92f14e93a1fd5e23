// A CAD model of test bodies opened in its own context, for the CAD meshing tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/cad_model/model.h"

namespace dravik::test {

struct TestBodiesModel {
  explicit TestBodiesModel(const char* recipe) {
    static int serial = 0;
    const std::string path = "/tmp/dravik_bodies_" + std::to_string(::getpid()) + "_" +
                             std::to_string(serial++) + ".brep";
    EXPECT_EQ(detail::cad_write_test_model(path.c_str(), recipe), CAD_SUCCESS);
    EXPECT_EQ(EG_open(&ctx), CAD_SUCCESS);
    EXPECT_EQ(EG_loadModel(ctx, 0, path.c_str(), &model), CAD_SUCCESS);
    std::remove(path.c_str());
    int nbody = 0;
    ego* list = nullptr;
    EG_getTopology(model, nullptr, nullptr, nullptr, nullptr, &nbody, &list, nullptr);
    bodies.assign(list, list + nbody);
  }
  ~TestBodiesModel() { EG_close(ctx); }
  TestBodiesModel(const TestBodiesModel&) = delete;
  TestBodiesModel& operator=(const TestBodiesModel&) = delete;
  ego ctx = nullptr, model = nullptr;
  std::vector<ego> bodies;
};

}  // namespace dravik::test
