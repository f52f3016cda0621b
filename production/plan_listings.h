#pragma once
// The listings of what the plans hold: RM08 the plans with their products, RM08S the composite
// plans plan by plan or summed per product. Each product line shows the name, nomenclature and
// unit of the product's norm, so that a product without a norm shows at once.
#include <string>

// plan: a plan number (F5 of the plan register) or "" (the menu asks, all plans allowed).
void PrintPlansReport(const std::string& plan);
// compositePlan: a composite plan number (F5 of its register) or "" (the menu asks).
void PrintCompositePlansReport(const std::string& compositePlan);
