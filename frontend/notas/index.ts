// What other sections may use of the grades section.
export { scenarioStatus, type ScenarioStatus } from './scenario-status';
